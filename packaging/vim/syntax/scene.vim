" Vim syntax file
" Language:    smokedots scene script (*.scene)
" Maintainer:  the smokedots authors
"
" A scene's commands are read by their first letters and their numbers from fixed
" columns, digit by digit: a field that is not all digits, or that the line ends inside
" (ir 2 for ir 002), is shown as an error. Lines that start with no command letter are
" comments; in lines that start with a margin character (picture rows), full stops are
" dots, except in the margin (column 1) and after column 26, where they are none.
" smokedots --check says what each finding means, and smokedots --lsp shows the same
" findings in an editor while typing.

if exists("b:current_syntax")
  finish
endif
let s:cpo_save = &cpo
set cpo&vim

" Anything the show takes for a comment: lines that start with no command letter.
syn match sceneComment /^[^iswmotzp|].*$/ contains=sceneRowDot,sceneStrayDot
syn match sceneComment /^#.*$/

" Picture rows (by shape: a margin, then dots and blanks).
syn match sceneRow /^[|:!+ ].*$/ contains=sceneRowDot,sceneStrayDot
syn match sceneRowDot /\%>1c\%<28c\./ contained
syn match sceneStrayDot /^\.\|\%>27c\./ contained

" The command letters, as the show dispatches on them.
syn match sceneCommand /^\%(i[ryp]\|s[ryp]\|h[xy]\|ts[xy]\|o[sld]\|w\|m\|z\|p\)/

" Numbers, field by field; a field that is not all digits (or too short) is an error.
" s:Field(prefix, width): the field after the prefix's columns.
function! s:Field(prefix, width) abort
  let l:after = '\%(^' . a:prefix . '\)\@<='
  let l:good = '/' . l:after . '\d\{' . a:width . '}/'
  let l:bad = '/' . l:after . '\%(\d\{' . a:width . '}\)\@!.\{1,' . a:width . '}/'
  execute 'syn match sceneNumber ' . l:good
  execute 'syn match sceneBadField ' . l:bad
endfunction
call s:Field('\%(i[ryp]\|s[ryp]\|h[xy]\).', 3)
call s:Field('w.', 3)
call s:Field('w.\{5}', 3)
call s:Field('m.', 1)
call s:Field('o[sd].', 1)
call s:Field('ol.', 1)
call s:Field('ol.\{4}', 3)
call s:Field('ts[xy].', 2)
call s:Field('z.', 2)
call s:Field('p', 3)
call s:Field('p.\{4}', 3)
for s:column in [10, 13, 16, 19, 22, 25]
  call s:Field('p.\{' . (s:column - 1) . '}', 2)
endfor
delfunction s:Field
unlet s:column

hi def link sceneComment  Comment
hi def link sceneCommand  Statement
hi def link sceneNumber   Number
hi def link sceneBadField Error
hi def link sceneRow      Normal
hi def link sceneRowDot   Special
hi def link sceneStrayDot Error

let b:current_syntax = "scene"
let &cpo = s:cpo_save
unlet s:cpo_save
