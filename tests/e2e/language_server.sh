#!/usr/bin/env bash
# smokedots --lsp through a small language client (tests/e2e/lib/lsp_client.py): a table
# of protocol exchanges. The diagnostics of a document are --check --format=json's, at the
# same lines, columns and names (also where carriage returns and lines of more than 128
# characters make the reader count otherwise than the editor); a change that fixes one
# drops it from the next publication; hovers name the field under the cursor in either
# position encoding; completion offers the commands at a line's start and nothing in a
# picture; code actions apply the fix-its (the checker is then quiet on that line) and draw
# a picture upright; malformed messages get the protocol's errors and the server lives on;
# a client that goes away ends it with one line on standard error.
# Usage: language_server.sh PROGRAM SOURCE_DIR
set -u
exec /usr/bin/python3 - "$@" <<'PY'
import json, os, subprocess, sys, tempfile
program, source_dir = sys.argv[1:3]
sys.path.insert(0, os.path.join(source_dir, "tests/e2e/lib"))
from lsp_client import Client

failures = []
def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)

work = tempfile.mkdtemp()
URI = "file:///work/t.scene"
env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}

def start(encodings=None):
    client = Client([program, "--lsp"], env=env)
    client.initialize(encodings)
    return client

def open_document(client, text, version=1):
    client.notify("textDocument/didOpen", {"textDocument": {
        "uri": URI, "languageId": "scene", "version": version, "text": text}})
    return client.next_notification("textDocument/publishDiagnostics")["params"]

def check_json(text):
    path = os.path.join(work, "t.scene")
    with open(path, "w", newline="") as f:
        f.write(text)
    run = subprocess.run([program, "--check", "--format=json", path], capture_output=True,
                         text=True, env=env)
    return json.loads(run.stdout)["diagnostics"]

def apply_edits(text, edits):
    lines = text.split("\n")
    offsets = [0]
    for line in lines:
        offsets.append(offsets[-1] + len(line) + 1)
    def offset(position):  # UTF-16 units; the tests' texts are ASCII here
        return offsets[position["line"]] + position["character"]
    for edit in sorted(edits, key=lambda e: offset(e["range"]["start"]), reverse=True):
        text = text[:offset(edit["range"]["start"])] + edit["newText"] + text[offset(edit["range"]["end"]):]
    return text

def rows(count, row):
    return "".join(row + "\n" for _ in range(count))

newcomer = open(os.path.join(source_dir, "fuzz/seeds/newcomer-mistakes.scene")).read()
long_line = "# " + "x" * 140 + "\n"
dot = "|            .            |\n"
quiet_head = "m 1\ntsx 10\ntsy 10\nhy 095\nos 1\nol 1  010\nod 1\n"
palette = "p000 002  00 00 00 00 00 00\np003 255  00 63 00 63 00 63\n"

# --- Diagnostics: the same findings as --check, at the places the editor shows ---------
# Each case: a document, and how a --check line and column map to the editor's (None: the
# reader counts as the editor does, line - 1 and column - 1).
diagnostic_cases = [
    ("the newcomer's first scene", newcomer, None),
    ("a stop: a picture of object 0", "m 1\nod 0\n" + dot + rows(24, "|"), None),
    # The long comment is two reads and the carriage returns are dropped: --check's line 3
    # is the editor's line 1, and its line 4's column 7 is character 7, a return before it.
    ("carriage returns and a long line", long_line + "iy 2\r\nol\r 1  15\r\n",
     {(3, 4): (1, 3), (4, 7): (2, 7), (1, 128): (0, 127), (0, 0): (0, 0)}),
]
for name, text, places in diagnostic_cases:
    client = start()
    published = open_document(client, text)
    expected = [d for d in check_json(text)]
    got = published["diagnostics"]
    want = []
    for d in expected:
        if places is None:
            place = (max(d["line"] - 1, 0), max(d["column"] - 1, 0))
        else:
            place = places.get((d["line"], d["column"]), ("unmapped", d["line"], d["column"]))
        want.append((place, d["name"], 1 if d["severity"] == "error" else 2, d["message"],
                     d["fixit"]))
    have = [((g["range"]["start"]["line"], g["range"]["start"]["character"]), g.get("code"),
             g["severity"], g["message"],
             g["relatedInformation"][0]["message"].split(": ", 1)[1]
             if "relatedInformation" in g else None) for g in got]
    check(sorted(map(str, have)) == sorted(map(str, want)),
          f"{name}: diagnostics {have} differ from --check's {want}")
    client.request("shutdown")
    client.notify("exit")
    status, _ = client.finish()
    check(status == 0, f"{name}: status {status} after shutdown and exit")

# --no-warn leaves its warnings out, as in --check.
client = Client([program, "--lsp", "--no-warn=field,skew"], env=env)
client.initialize()
codes = {d.get("code") for d in open_document(client, newcomer)["diagnostics"]}
check(codes and not codes & {"field", "skew"}, f"--no-warn=field,skew still gives {codes}")
client.finish()

# Ranges: the columns --check underlines, also where they lie past the line's end.
client = start()
published = open_document(client, newcomer)
ranges = {(d["range"]["start"]["line"], d.get("code")): d["range"] for d in published["diagnostics"]}
check(ranges.get((1, "field")) == {"start": {"line": 1, "character": 3},
                                   "end": {"line": 1, "character": 6}},
      f"the range of iy 2's field: {ranges.get((1, 'field'))}")
check(ranges.get((18, "wind")) == {"start": {"line": 18, "character": 2},
                                   "end": {"line": 18, "character": 9}},
      f"the range of the wind shift: {ranges.get((18, 'wind'))}")

# --- A change that fixes one finding: the next publication drops it ---------------------
changes = [
    ("incremental", {"range": {"start": {"line": 1, "character": 3},
                               "end": {"line": 1, "character": 6}}, "text": "002"}),
    ("full text", {"text": newcomer.replace("iy 2\n", "iy 002\n")}),
]
for version, (name, change) in enumerate(changes, start=2):
    client.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": version},
                                             "contentChanges": [change]})
    after = client.next_notification("textDocument/publishDiagnostics")["params"]
    lines = [d["range"]["start"]["line"] for d in after["diagnostics"]]
    check(after["version"] == version and 1 not in lines and 2 in lines,
          f"{name} change: version {after['version']}, lines {lines}")
    if name == "incremental":  # back to the broken line for the next change
        client.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 2},
                      "contentChanges": [{"text": newcomer}]})
        client.next_notification("textDocument/publishDiagnostics")
# Several changes in a burst are checked once, for the last text.
for version in range(10, 15):
    client.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": version},
                  "contentChanges": [{"text": newcomer if version < 14 else quiet_head + dot}]})
burst = client.next_notification("textDocument/publishDiagnostics")["params"]
check(burst["version"] == 14, f"a burst of changes published version {burst['version']} first")

# --- Hover: the explainer's words and the field under the cursor ------------------------
client.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 20},
                                         "contentChanges": [{"text": newcomer}]})
client.next_notification("textDocument/publishDiagnostics")
hover_cases = [
    ((1, 3), ["yaw increment := -228", "field: yaw increment, columns 4-6", "reads -228"]),
    ((18, 4), ["wind shift :=", "field: wind X, columns 3-5", "reads -59"]),
    ((3, 7), ["duration of object 1 := 462", "field: duration, columns 7-9"]),
    ((0, 5), ["comment: ignored"]),
]
for (line, character), words in hover_cases:
    answer = client.request("textDocument/hover", {"textDocument": {"uri": URI},
                            "position": {"line": line, "character": character}})
    value = (answer.get("result") or {}).get("contents", {}).get("value", "")
    for word in words:
        check(word in value, f"hover at {line}:{character} lacks {word!r}: {value!r}")

# --- Completion: the commands at a line's start, nothing in a picture --------------------
picture_scene = quiet_head + rows(12, "|") + dot + rows(12, "|") + palette + "\n"
client.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 21},
                                         "contentChanges": [{"text": picture_scene}]})
client.next_notification("textDocument/publishDiagnostics")
completion_cases = [
    ("column 1 of a command line", (1, 0), True),
    ("after a command's letter", (1, 1), True),
    ("the empty last line", (picture_scene.count("\n"), 0), True),
    ("a picture row", (10, 0), False),
    ("inside a command's field", (5, 6), False),
]
for name, (line, character), offered in completion_cases:
    answer = client.request("textDocument/completion", {"textDocument": {"uri": URI},
                            "position": {"line": line, "character": character}})
    labels = [item["label"] for item in answer["result"]]
    if offered:
        check({"ir 000", "tsx 10", "ol 1  150", "od 1", "w 000 000"} <= set(labels) and
              any(label.startswith("p000 255") for label in labels),
              f"completion at {name}: {labels}")
    else:
        check(labels == [], f"completion at {name} offers {labels}")

# --- Code actions: the fix-it applied quiets the line; a picture drawn upright -----------
client.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 22},
                                         "contentChanges": [{"text": newcomer}]})
client.next_notification("textDocument/publishDiagnostics")
for line in (1, 17, 19):
    answer = client.request("textDocument/codeAction", {"textDocument": {"uri": URI},
        "range": {"start": {"line": line, "character": 0}, "end": {"line": line, "character": 0}},
        "context": {"diagnostics": []}})
    fixes = [a for a in answer["result"] if a["kind"] == "quickfix"]
    check(len(fixes) == 1, f"code actions on line {line}: {answer['result']}")
    if fixes:
        fixed = apply_edits(newcomer, fixes[0]["edit"]["changes"][URI])
        still = [d for d in check_json(fixed) if d["line"] == line + 1]
        check(still == [], f"after the fix of line {line}: {still}")

upright_scene = quiet_head + "|.........                |\n" + rows(24, "|") + palette
client.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 23},
                                         "contentChanges": [{"text": upright_scene}]})
client.next_notification("textDocument/publishDiagnostics")
answer = client.request("textDocument/codeAction", {"textDocument": {"uri": URI},
    "range": {"start": {"line": 7, "character": 2}, "end": {"line": 7, "character": 2}},
    "context": {"diagnostics": []}})
rewrites = [a for a in answer["result"] if a["kind"] == "refactor.rewrite"]
check(len(rewrites) == 1 and "upright" in rewrites[0]["title"], f"upright action: {answer['result']}")
if rewrites:
    drawn = apply_edits(upright_scene, rewrites[0]["edit"]["changes"][URI]).split("\n")
    # The top row drawn across becomes the first column of every one of nine rows.
    block = drawn[6:32]
    check(block[0] == "od 1" and all(block[1 + r][1] == "." for r in range(9)) and
          block[10][1] != "." and all(row[2:26].strip() == "" for row in block[1:26]),
          f"the upright picture: {block}")
    check(drawn[32:] == upright_scene.split("\n")[32:], "the lines after the picture changed")

# --- The outline: objects with durations and pictures, palette ramps --------------------
client.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 24},
                                         "contentChanges": [{"text": picture_scene}]})
client.next_notification("textDocument/publishDiagnostics")
answer = client.request("textDocument/documentSymbol", {"textDocument": {"uri": URI}})
outline = [(s["name"], [c["name"] for c in s.get("children", [])], s["range"]["start"]["line"])
           for s in answer["result"]]
check(outline == [("object 1", ["duration 10", "picture"], 5), ("palette 0..2", [], 32),
                  ("palette 3..255", [], 33)], f"the outline: {outline}")
client.request("shutdown")
client.notify("exit")
client.finish()

# --- Position encodings: UTF-16 by default, UTF-8 when the client offers it --------------
accented = quiet_head + "|\u00e9.                       |\n" + rows(24, "|") + palette
for encodings, character, words in [(None, 2, "column 3: a dot"), (["utf-8", "utf-16"], 3, "column 3: a dot"),
                                     (None, 1, "column 1: empty")]:
    client = Client([program, "--lsp"], env=env)
    answer = client.initialize(encodings)
    negotiated = answer["result"]["capabilities"]["positionEncoding"]
    check(negotiated == ("utf-8" if encodings else "utf-16"), f"encoding {negotiated} for {encodings}")
    open_document(client, accented)
    hover = client.request("textDocument/hover", {"textDocument": {"uri": URI},
                           "position": {"line": 7, "character": character}})
    value = (hover.get("result") or {}).get("contents", {}).get("value", "")
    check(words in value, f"hover at character {character} in {negotiated}: {value!r}")
    client.finish()

# --- Malformed input: the protocol's errors, and the server goes on ----------------------
def framed(body):
    return b"Content-Length: %d\r\n\r\n" % len(body) + body

client = Client([program, "--lsp"], env=env)
answer = client.request("textDocument/hover", {"textDocument": {"uri": URI}, "position": {"line": 0, "character": 0}})
check(answer.get("error", {}).get("code") == -32002, f"a request before initialize: {answer}")
# An initialize whose parameters are wrong is refused and leaves the server uninitialized.
answer = client.request("initialize", {"capabilities": [1]})
check(answer.get("error", {}).get("code") == -32602, f"an initialize with bad params: {answer}")
answer = client.initialize()
check("capabilities" in answer.get("result", {}), f"initialize after a refused one: {answer}")
malformed_cases = [
    ("not JSON", framed(b"{\"jsonrpc\": \"2.0\", \"id\": 9, "), -32700),
    ("not an object", framed(b"[1, 2, 3]"), -32600),
    ("no method", framed(b"{\"jsonrpc\": \"2.0\", \"id\": 10}"), -32600),
    ("a header without Content-Length", b"Content-Type: x\r\n\r\n", -32700),
    ("an unknown method", framed(b"{\"jsonrpc\":\"2.0\",\"id\":11,\"method\":\"textDocument/rename\"}"), -32601),
    ("bad params", framed(b"{\"jsonrpc\":\"2.0\",\"id\":12,\"method\":\"textDocument/hover\",\"params\":{}}"), -32602),
    ("a position that is no whole number", framed(b"{\"jsonrpc\":\"2.0\",\"id\":13,\"method\":\"textDocument/hover\",\"params\":{\"textDocument\":{\"uri\":\"file:///none.scene\"},\"position\":{\"line\":1e300,\"character\":\"x\"}}}"), -32602),
    ("nested a million levels deep", framed(b"{\"jsonrpc\":\"2.0\",\"id\":14,\"method\":\"textDocument/hover\",\"params\":" + b"[" * 1000000 + b"]" * 1000000 + b"}"), -32600),
    ("a message too large", b"Content-Length: 999999999999\r\n\r\n", -32600),
]
for name, data, code in malformed_cases:
    client.send_bytes(data)
    message = client.read_message()
    check(message.get("error", {}).get("code") == code, f"{name}: {message}")
    if name == "a message too large":
        client.send_bytes(b"x" * 100000)  # the body arrives and is thrown away
        client.process.kill()
        client.process.wait()
        client = start()
    answer = client.request("shutdown" if False else "textDocument/documentSymbol",
                            {"textDocument": {"uri": "file:///none.scene"}})
    check(answer.get("result") == [], f"after {name} the server does not answer: {answer}")
# A notification whose parameters are wrong changes nothing, not even in part: an open
# with a version that is no number opens nothing; a change whose second edit is wrong
# leaves the text as it was.
half = "file:///half.scene"
def hover_words(uri, line, character):
    answer = client.request("textDocument/hover", {"textDocument": {"uri": uri},
                            "position": {"line": line, "character": character}})
    return ((answer.get("result") or {}).get("contents") or {}).get("value", "")
client.notify("textDocument/didOpen", {"textDocument": {
    "uri": half, "languageId": "scene", "version": "x", "text": "iy 002\n"}})
check(hover_words(half, 0, 3) == "", "an open with a bad version opened the document")
client.notify("textDocument/didOpen", {"textDocument": {
    "uri": half, "languageId": "scene", "version": 1, "text": "iy 002\n"}})
client.next_notification("textDocument/publishDiagnostics")
edit = {"range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 2}},
        "text": "ir"}
client.notify("textDocument/didChange", {"textDocument": {"uri": half, "version": 2},
              "contentChanges": [edit, {"range": {"start": {"line": "x"}}, "text": ""}]})
words = hover_words(half, 0, 3)
check("yaw increment" in words, f"a change with a bad edit applied its first: {words!r}")
# A notification of an unknown method is ignored; a huge document is checked in part.
client.notify("workspace/didChangeConfiguration", {"settings": {}})
huge = quiet_head + dot + rows(24, "|") + "iy 2\n" * 1_200_000
published = open_document(client, huge)
messages = [d["message"] for d in published["diagnostics"]]
check(any("only the first 4194304 bytes" in m for m in messages) and len(messages) > 1000,
      f"a huge document: {len(messages)} diagnostics, {messages[-1:]}")
hover = client.request("textDocument/hover", {"textDocument": {"uri": URI},
                       "position": {"line": 500000, "character": 3}})
check("yaw increment" in (hover.get("result") or {}).get("contents", {}).get("value", ""),
      f"a hover in a huge document: {hover}")

# --- Endings: exit after shutdown is 0, without it 1; a client that goes away ------------
status, errors = client.finish()
check(status == 1 and len(errors.strip().splitlines()) == 1 and "went away" in errors,
      f"a client that closed its end: status {status}, {errors!r}")
client = start()
client.notify("exit")
status, errors = client.finish()
check(status == 1 and errors == "", f"exit without shutdown: status {status}, {errors!r}")
client = start()
client.request("shutdown")
answer = client.request("textDocument/documentSymbol", {"textDocument": {"uri": URI}})
check(answer.get("error", {}).get("code") == -32600, f"a request after shutdown: {answer}")
# The client stops reading (its input still open): the next answer cannot be written.
client.process.stdout.close()
client.send({"jsonrpc": "2.0", "id": 99, "method": "textDocument/documentSymbol",
             "params": {"textDocument": {"uri": URI}}})
status = client.process.wait(20)
errors = client.process.stderr.read().decode()
check(status == 1 and len(errors.strip().splitlines()) == 1 and "stopped reading" in errors,
      f"a client that stopped reading: status {status}, {errors!r}")

print(f"{len(failures)} failures" if failures else "all exchanges as expected")
sys.exit(1 if failures else 0)
PY
