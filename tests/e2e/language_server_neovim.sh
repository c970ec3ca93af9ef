#!/usr/bin/env bash
# A real editor: Debian's Neovim, headless, detects a .scene file by the ftdetect file,
# highlights its fields by the syntax file (packaging/vim/), starts smokedots --lsp on it
# with a few lines of Lua, and reads the diagnostics back (vim.diagnostic.get): they must
# be --check --format=json's, at the same lines, columns and names. Then a line typed in
# full loses its finding (Neovim sends the change by range), a hover names a field, and a
# quick fix applied by Neovim itself quiets its line.
# Usage: language_server_neovim.sh PROGRAM SOURCE_DIR. Exit 77 when nvim is missing.
set -u
program=$(realpath "$1")
source_dir=$(realpath "$2")
command -v nvim >/dev/null || { echo "skipped: nvim is missing"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scene=$work/newcomer.scene
cp "$source_dir/fuzz/seeds/newcomer-mistakes.scene" "$scene"
env -u DISPLAY "$program" --check --format=json "$scene" >"$work/check.json"
expected=$(python3 -c '
import json, sys
for d in json.load(open(sys.argv[1]))["diagnostics"]:
    print(max(d["line"] - 1, 0), max(d["column"] - 1, 0), d["name"],
          1 if d["severity"] == "error" else 2)' "$work/check.json" | sort)
count=$(printf '%s\n' "$expected" | wc -l)

cat >"$work/config.lua" <<LUA
vim.opt.runtimepath:prepend("$source_dir/packaging/vim")
vim.cmd("filetype on")
vim.cmd("syntax on")
vim.api.nvim_create_autocmd("VimEnter", { callback = function()
  local out = {}
  local client = vim.lsp.start_client({ name = "smokedots", cmd = { "$program", "--lsp" },
                                        root_dir = "$work" })
  vim.lsp.buf_attach_client(0, client)
  vim.wait(20000, function() return #vim.diagnostic.get(0) >= $count end, 50)
  for _, d in ipairs(vim.diagnostic.get(0)) do
    table.insert(out, string.format("%d %d %s %d", d.lnum, d.col, d.code or "", d.severity))
  end
  table.insert(out, "filetype " .. vim.bo.filetype)
  -- Line 2 is "iy 2": the field's one digit is too short a field; line 4's "150" digits.
  local function group(line, column)
    return vim.fn.synIDattr(vim.fn.synID(line, column, 1), "name")
  end
  table.insert(out, "syntax " .. group(2, 1) .. " " .. group(2, 4) .. " " .. group(21, 7))
  -- Typing: line 2 ("iy 2") written in full drops its finding at the next publication.
  vim.api.nvim_buf_set_lines(0, 1, 2, false, { "iy 002" })
  local function on_line(lnum)
    for _, d in ipairs(vim.diagnostic.get(0)) do
      if d.lnum == lnum then return true end
    end
    return false
  end
  vim.wait(20000, function() return not on_line(1) end, 50)
  table.insert(out, "typed " .. tostring(on_line(1)) .. " " .. #vim.diagnostic.get(0))
  -- A hover on line 4's duration, and the quick fix of line 4 applied as Neovim applies one.
  local params = { textDocument = vim.lsp.util.make_text_document_params(),
                   position = { line = 3, character = 7 } }
  local hover = vim.lsp.buf_request_sync(0, "textDocument/hover", params, 20000)
  local words = ""
  for _, answer in pairs(hover or {}) do
    if answer.result then words = answer.result.contents.value end
  end
  table.insert(out, "hover " .. (words:match("field: duration, columns 7%-9") or words))
  params.range = { start = { line = 3, character = 0 }, ["end"] = { line = 3, character = 0 } }
  params.context = { diagnostics = {} }
  local actions = vim.lsp.buf_request_sync(0, "textDocument/codeAction", params, 20000)
  for _, answer in pairs(actions or {}) do
    for _, action in ipairs(answer.result or {}) do
      if action.kind == "quickfix" then vim.lsp.util.apply_workspace_edit(action.edit, "utf-16") end
    end
  end
  vim.wait(20000, function() return not on_line(3) end, 50)
  table.insert(out, "fixed " .. vim.fn.getline(4) .. " " .. tostring(on_line(3)))
  vim.fn.writefile(out, "$work/nvim.txt")
  vim.lsp.stop_client(client)
  vim.cmd("qa!")
end })
LUA
(cd "$work" && env -u DISPLAY timeout 60 nvim --headless -u "$work/config.lua" "$scene" \
  </dev/null >"$work/nvim.log" 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "nvim ended with status $status: $(head -c 500 "$work/nvim.log")"
[ -f "$work/nvim.txt" ] || { fail "nvim wrote nothing"; echo "$failures failures"; exit 1; }
got=$(grep -v '^filetype\|^syntax\|^typed\|^hover\|^fixed' "$work/nvim.txt" | sort)
[ "$got" = "$expected" ] || fail "Neovim's diagnostics differ from --check's:
--- nvim
$got
--- --check
$expected"
grep -qx 'filetype scene' "$work/nvim.txt" || fail "the filetype: $(grep filetype "$work/nvim.txt")"
# "ol 1\t150" on line 21: column 7, the 5 of 150 (the tab is one column), is in a bad field.
grep -qx 'syntax sceneCommand sceneBadField sceneBadField' "$work/nvim.txt" ||
  fail "the highlighting: $(grep syntax "$work/nvim.txt")"
grep -qx "typed false $((count - 1))" "$work/nvim.txt" ||
  fail "after typing 'iy 002': $(grep typed "$work/nvim.txt")"
grep -qx 'hover field: duration, columns 7-9' "$work/nvim.txt" ||
  fail "the hover: $(grep hover "$work/nvim.txt")"
grep -qx 'fixed ol 1  150 false' "$work/nvim.txt" ||
  fail "the quick fix: $(grep fixed "$work/nvim.txt")"
[ "$failures" -eq 0 ] && echo "Neovim shows --check's $count findings" || echo "$failures failures"
[ "$failures" -eq 0 ]
