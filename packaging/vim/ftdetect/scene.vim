" smokedots scene scripts
autocmd BufNewFile,BufRead *.scene setfiletype scene
