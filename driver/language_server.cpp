// The server's loop: bytes from the client are cut into messages, each answered at once,
// except the diagnostics of a changed document, which wait until the typing pauses (or a
// second has passed) so that a burst of changes costs one check.
#include "driver/language_server.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "authoring/scene_document.h"
#include "driver/message_framing.h"
#include "driver/text_positions.h"
#include "platform/platform.h"

using nlohmann::json;

namespace {

constexpr int kQuietMilliseconds = 150;         // a pause in the typing that is checked
constexpr int kLongestWaitMilliseconds = 1000;  // a change waits no longer for its check
constexpr int kExitClientGone = 1;
constexpr int kDeepestNesting = 256;  // arrays and objects within each other, at the most

// The protocol's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;

// One open document as the client has described it so far. Its text is edited in place by each
// change, and its version goes back with the diagnostics so that the client can tell which text
// they belong to.
struct Document {
    std::string text;
    std::int64_t version = 0;
    bool waiting = false;  // changed since its diagnostics were published
    // Both times come from platformMilliseconds and mean something only while waiting is true.
    // This one moves on with each change, while firstChangeAt stays at the change that set
    // waiting.
    std::int64_t changedAt = 0;
    std::int64_t firstChangeAt = 0;
};

// The whole state of the one client, handed to each handler by reference. The three flags go from
// false to true and are not set back, so a client cannot initialize again after a shutdown.
struct Server {
    bool initialized = false;
    bool shutDown = false;
    bool outputLost = false;
    PositionEncoding encoding = PositionEncoding::utf16;
    std::map<std::string, Document> documents;
};

// Parameters that are there but are not what the protocol says (a line that is not a whole
// number): the request's answer is an error of its parameters.
struct BadParameter : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A line or character: a whole number, held to a range where no count overflows.
int numberAt(const json& object, const char* key) {
    // A missing key, or a value that is not an object, makes at() throw a json::exception.
    // handleMessage answers it as bad parameters, just as it does a BadParameter.
    const json& value = object.at(key);
    if (!value.is_number_integer()) throw BadParameter(std::string(key) + " is not a whole number");
    constexpr std::int64_t kLargest = std::int64_t{1} << 30;
    // The parser stores whole numbers without a minus sign as unsigned, so they are compared as
    // unsigned first. Read straight into a signed 64-bit number, 18446744073709551615 would turn
    // into -1 and name a line before the text; here it becomes 1073741824.
    if (value.is_number_unsigned()) {
        return static_cast<int>(std::min<std::uint64_t>(value.get<std::uint64_t>(), kLargest));
    }
    // Any negative number ends as -1, so -7 and -1 are the same to the callers, and the cast to
    // int cannot overflow.
    return static_cast<int>(std::clamp<std::int64_t>(value.get<std::int64_t>(), -1, kLargest));
}

// Unlike a line or character, a version is not held to a range: it is sent back to the client, and
// a changed number would name another version. A null version reads as 0.
std::int64_t versionAt(const json& document) {
    const json& value = document.at("version");
    if (value.is_null()) return 0;
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= INT64_MAX) {
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    }
    // An unsigned value that comes this far is above INT64_MAX and would turn negative in the
    // conversion, so it is refused along with fractions and strings.
    if (!value.is_number_integer() || value.is_number_unsigned()) {
        throw BadParameter("version is not a whole number");
    }
    return value.get<std::int64_t>();
}

// With its default handler, dump throws on a string that is not valid UTF-8. Here the bad bytes
// are written as U+FFFD instead, which matters because some messages are sent from outside the try
// block of handleMessage, where a throw would end the server.
std::string dumped(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Every message to the client goes through here. After the first failed write nothing more is
// written, and the handlers need not test for it: runLanguageServer looks at outputLost at the top
// of its next turn and stops.
void send(Server& server, const json& message) {
    if (server.outputLost) return;
    if (!platformWriteOutputBytes(framedMessage(dumped(message)))) server.outputLost = true;
}

// A nullptr result becomes JSON null, which is how shutdown and a hover with nothing to say are
// answered.
void reply(Server& server, const json& id, json result) {
    send(server, json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

// The id is null when the message held none that could be read or echoed.
void replyError(Server& server, const json& id, int code, const std::string& message) {
    send(server, json{{"jsonrpc", "2.0"},
                      {"id", id},
                      {"error", json{{"code", code}, {"message", message}}}});
}

// The part of a document whose lines are indexed for the answers' places: every place an
// answer names lies in the part that is read (kDocumentByteLimit bytes at the most, up to
// the end of a line), and one byte more finds the line of the cut.
std::string_view answeredText(const std::string& text) {
    // The view points into the document's own string, so it must not be kept past an edit of that
    // string. A text shorter than the limit is taken whole.
    return std::string_view(text).substr(0, kDocumentByteLimit + 1);
}

// A place counts bytes from the start of its line, while the client counts in the agreed encoding,
// so the line's text is needed to convert. After a leading "é", two bytes in UTF-8, offset 2 is
// character 1 in utf-16 and 2 in utf-8. A negative offset is raised to 0 first, since the cast
// would make it huge.
json positionJson(std::string_view text, const LineIndex& index, DocumentPlace place,
                  PositionEncoding encoding) {
    const std::string_view line = lineAt(text, index, place.line);
    return json{{"line", place.line},
                {"character",
                 characterOf(line, static_cast<std::size_t>(std::max(place.offset, 0)), encoding)}};
}

json rangeJson(std::string_view text, const LineIndex& index, const DocumentRange& range,
               PositionEncoding encoding) {
    return json{{"start", positionJson(text, index, range.start, encoding)},
                {"end", positionJson(text, index, range.end, encoding)}};
}

// A protocol position, as the client counts.
struct Position {
    int line = 0;
    int character = 0;
};
Position positionOf(const json& position) {
    return Position{numberAt(position, "line"), numberAt(position, "character")};
}

// The place of a protocol position in the text.
DocumentPlace placeOf(std::string_view text, const LineIndex& index, Position position,
                      PositionEncoding encoding) {
    const int line = position.line;
    const int character = position.character;
    const std::size_t offset = byteOffsetOf(text, index, line, character, encoding);
    if (line < 0 || static_cast<std::size_t>(line) >= index.starts.size()) {
        return DocumentPlace{std::max(line, 0), 0};
    }
    return DocumentPlace{line,
                         static_cast<int>(offset - index.starts[static_cast<std::size_t>(line)])};
}

// Both publish and codeActionResult build diagnostics here, so a fix carries its diagnostic in the
// same form in which the client was sent it.
json diagnosticJson(const std::string& uri, std::string_view text, const LineIndex& index,
                    const DocumentDiagnostic& found, PositionEncoding encoding) {
    const SceneDiagnostic& diagnostic = found.diagnostic;
    json item{{"range", rangeJson(text, index, found.range, encoding)},
              {"severity", diagnostic.severity == DiagnosticSeverity::error ? 1 : 2},
              {"source", "smokedots"},
              {"message", diagnostic.message}};
    if (!diagnostic.name.empty()) item["code"] = diagnostic.name;
    // The corrected line is attached as related information, which the protocol ties to a
    // location: the whole line where the diagnostic starts, from byte 0 to the line's length.
    if (!diagnostic.fixit.empty()) {
        const DocumentRange line{
            DocumentPlace{found.range.start.line, 0},
            DocumentPlace{found.range.start.line,
                          static_cast<int>(lineAt(text, index, found.range.start.line).size())}};
        item["relatedInformation"] = json::array({json{
            {"location", json{{"uri", uri}, {"range", rangeJson(text, index, line, encoding)}}},
            {"message", "the line as meant: " + diagnostic.fixit}}});
    }
    return item;
}

// Clearing waiting first takes the document out of nextDue and publishDue until it changes again.
// The message goes out even when nothing was found, because an empty list is what removes the
// earlier diagnostics from the client's view.
void publish(Server& server, const std::string& uri, Document& document) {
    document.waiting = false;
    const DocumentCheck check = checkDocument(document.text);
    const std::string_view text = answeredText(document.text);
    const LineIndex index = indexLines(text);
    json diagnostics = json::array();
    for (const DocumentDiagnostic& found : check.diagnostics) {
        diagnostics.push_back(diagnosticJson(uri, text, index, found, server.encoding));
    }
    if (check.shortened) {
        // Finds the line that holds the byte at the limit: upper_bound gives the first line
        // starting after it, and the one before is wanted. With starts 0, 40 and 90 and a limit of
        // 60, it stops at index 2, so the line is 1.
        const int line = static_cast<int>(
            std::upper_bound(index.starts.begin(), index.starts.end(), kDocumentByteLimit) -
            index.starts.begin() - 1);
        const json place{{"line", line}, {"character", 0}};
        diagnostics.push_back(
            json{{"range", json{{"start", place}, {"end", place}}},
                 {"severity", 3},
                 {"source", "smokedots"},
                 {"message", "only the first " + std::to_string(kDocumentByteLimit) +
                                 " bytes of this scene are checked"}});
    }
    // A check that could not be done is told on standard error, and the diagnostics gathered so
    // far are still sent below.
    if (!check.error.empty()) {
        // The client's URI is shown as paths are: a control byte in it cannot reach a terminal.
        platformReportError("cannot check %s: %s", platformEscapedPath(uri.c_str()).c_str(),
                            check.error.c_str());
    }
    send(server, json{{"jsonrpc", "2.0"},
                      {"method", "textDocument/publishDiagnostics"},
                      {"params", json{{"uri", uri},
                                      {"version", document.version},
                                      {"diagnostics", std::move(diagnostics)}}}});
}

json initializeResult(Server& server, const json& params) {
    // UTF-16 is the protocol's default and stays unless the client offers utf-8 anywhere in its
    // list, whatever the order. The choice is reported in the result and governs every later
    // position in both directions.
    server.encoding = PositionEncoding::utf16;
    if (params.is_object()) {
        // A missing path gives the empty array, but value() throws on anything that is not an
        // object, hence the test above. A list that is there but is no array leaves UTF-16 in
        // place.
        const json encodings =
            params.value("/capabilities/general/positionEncodings"_json_pointer, json::array());
        if (encodings.is_array()) {
            for (const json& offered : encodings) {
                if (offered == "utf-8") server.encoding = PositionEncoding::utf8;
            }
        }
    }
    return json{
        {"capabilities",
         json{{"positionEncoding", server.encoding == PositionEncoding::utf8 ? "utf-8" : "utf-16"},
              {"textDocumentSync", json{{"openClose", true}, {"change", 2}}},
              {"hoverProvider", true},
              {"completionProvider", json::object()},
              {"codeActionProvider",
               json{{"codeActionKinds", json::array({"quickfix", "refactor.rewrite"})}}},
              {"documentSymbolProvider", true}}},
        {"serverInfo", json{{"name", "smokedots"}, {"version", SMOKEDOTS_VERSION}}}};
}

// Gives nullptr for a document that is not open, and throws when the parameters have no
// textDocument or uri. The pointer leads into the map and holds until that document is erased;
// adding others does not move it.
Document* documentOf(Server& server, const json& params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    const auto found = server.documents.find(uri);
    return found == server.documents.end() ? nullptr : &found->second;
}

// A change is applied whole or not at all: every part of it is read before the first
// edit is made.
void changeDocument(Server& server, const json& params) {
    Document* document = documentOf(server, params);
    if (document == nullptr) return;
    const json& item = params.at("textDocument");
    // A change without a version leaves the document's version as it was.
    const std::int64_t version = item.contains("version") ? versionAt(item) : document->version;
    struct Edit {
        // Points into params, which outlives the list, so long texts are not copied before they
        // are applied.
        const std::string* text;
        bool whole;  // the document's new text, else the range's
        int startLine, startCharacter, endLine, endCharacter;
    };
    std::vector<Edit> edits;
    for (const json& change : params.at("contentChanges")) {
        // get_ref throws when the text is not a string, and this happens while the list is still
        // being gathered, with the document untouched.
        const std::string* text = &change.at("text").get_ref<const std::string&>();
        if (!change.contains("range")) {
            edits.push_back(Edit{text, true, 0, 0, 0, 0});
            continue;
        }
        const json& range = change.at("range");
        edits.push_back(Edit{text, false, numberAt(range.at("start"), "line"),
                             numberAt(range.at("start"), "character"),
                             numberAt(range.at("end"), "line"),
                             numberAt(range.at("end"), "character")});
    }
    for (const Edit& edit : edits) {
        if (edit.whole) {
            document->text = *edit.text;
        } else {
            applyRangeEdit(document->text, edit.startLine, edit.startCharacter, edit.endLine,
                           edit.endCharacter, *edit.text, server.encoding);
        }
    }
    document->version = version;
    const std::int64_t now = platformMilliseconds();
    // Only the first change of a burst sets this time; moving it with each change would let steady
    // typing put off the check forever.
    if (!document->waiting) document->firstChangeAt = now;
    document->waiting = true;
    document->changedAt = now;
}

json hoverResult(Server& server, const json& params) {
    // The position is read before the document is looked up, so a malformed one is an error even
    // for a document that is not open.
    const Position position = positionOf(params.at("position"));
    const Document* document = documentOf(server, params);
    if (document == nullptr) return nullptr;
    const std::string_view text = answeredText(document->text);
    const LineIndex index = indexLines(text);
    const DocumentPlace place = placeOf(text, index, position, server.encoding);
    const std::string words = describePlace(document->text, place);
    if (words.empty()) return nullptr;
    return json{{"contents", json{{"kind", "plaintext"}, {"value", words}}}};
}

json completionResult(Server& server, const json& params) {
    json items = json::array();
    const Position position = positionOf(params.at("position"));
    const Document* document = documentOf(server, params);
    if (document == nullptr) return items;
    const std::string_view text = answeredText(document->text);
    const LineIndex index = indexLines(text);
    const DocumentPlace place = placeOf(text, index, position, server.encoding);
    const std::string_view line = lineAt(text, index, place.line);
    // The part of the line before the cursor. An empty part or "ab" gets the commands offered,
    // while "a1" or four letters gets an empty list.
    const std::string_view typed = line.substr(0, std::min<std::size_t>(place.offset, line.size()));
    // Only where a command begins: at the start of a line, or after its first letters.
    const bool letters = typed.size() <= 3 && std::all_of(typed.begin(), typed.end(), [](char c) {
                             return (c >= 'a' && c <= 'z');
                         });
    if (!letters || !lineTakesCommand(document->text, place.line)) return items;
    const DocumentRange typedRange{DocumentPlace{place.line, 0},
                                   DocumentPlace{place.line, static_cast<int>(typed.size())}};
    // Every template is offered, whatever was typed; the edit replaces the typed letters from the
    // start of the line, so they are not doubled.
    for (const CommandTemplate& command : commandTemplates()) {
        items.push_back(
            json{{"label", command.label},
                 {"kind", 14},
                 {"detail", command.detail},
                 {"textEdit", json{{"range", rangeJson(text, index, typedRange, server.encoding)},
                                   {"newText", command.label}}}});
    }
    return items;
}

json codeActionResult(Server& server, const json& params) {
    json actions = json::array();
    // Only the lines of the asked range count here; its characters are not read.
    const int firstLine = numberAt(params.at("range").at("start"), "line");
    const int lastLine = numberAt(params.at("range").at("end"), "line");
    const Document* document = documentOf(server, params);
    if (document == nullptr) return actions;
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    const std::string_view text = answeredText(document->text);
    const LineIndex index = indexLines(text);
    // Checked afresh, because the text may have changed since its diagnostics were published. The
    // same check must go to documentFixes, as diagnosticIndex is an index into its diagnostics.
    const DocumentCheck check = checkDocument(document->text);
    for (const DocumentFix& fix : documentFixes(document->text, check, firstLine, lastLine)) {
        json edit{{"range", rangeJson(text, index, fix.edit.range, server.encoding)},
                  {"newText", fix.edit.newText}};
        json action{{"title", fix.title},
                    {"kind", fix.diagnosticIndex >= 0 ? "quickfix" : "refactor.rewrite"},
                    {"edit", json{{"changes", json{{uri, json::array({edit})}}}}}};
        // A negative index marks a rewrite that answers no diagnostic, so it is neither preferred
        // nor linked to one.
        if (fix.diagnosticIndex >= 0) {
            action["isPreferred"] = true;
            action["diagnostics"] = json::array({diagnosticJson(
                uri, text, index, check.diagnostics[static_cast<std::size_t>(fix.diagnosticIndex)],
                server.encoding)});
        }
        actions.push_back(std::move(action));
    }
    return actions;
}

// Calls itself for the children, so the result nests as the outline does. The selection range
// repeats the full range, since the protocol wants it to lie within that range.
json symbolJson(std::string_view text, const LineIndex& index, const OutlineEntry& entry,
                PositionEncoding encoding) {
    // The protocol's symbol kinds: Object, Array, Number, Constant.
    int kind = 19;
    if (entry.kind == OutlineKind::picture) kind = 18;
    if (entry.kind == OutlineKind::duration) kind = 16;
    if (entry.kind == OutlineKind::palette) kind = 14;
    const json range = rangeJson(text, index, entry.range, encoding);
    json symbol{{"name", entry.name}, {"kind", kind}, {"range", range}, {"selectionRange", range}};
    if (!entry.detail.empty()) symbol["detail"] = entry.detail;
    if (!entry.children.empty()) {
        json children = json::array();
        for (const OutlineEntry& child : entry.children) {
            children.push_back(symbolJson(text, index, child, encoding));
        }
        symbol["children"] = std::move(children);
    }
    return symbol;
}

json symbolResult(Server& server, const json& params) {
    json symbols = json::array();
    const Document* document = documentOf(server, params);
    if (document == nullptr) return symbols;
    const std::string_view text = answeredText(document->text);
    const LineIndex index = indexLines(text);
    for (const OutlineEntry& entry : documentOutline(document->text)) {
        symbols.push_back(symbolJson(text, index, entry, server.encoding));
    }
    return symbols;
}

void openDocument(Server& server, const json& params) {
    const json& item = params.at("textDocument");
    const std::string uri = item.at("uri").get<std::string>();
    // Everything read before the document is made: a wrong part opens nothing.
    std::string text = item.at("text").get<std::string>();
    const std::int64_t version = item.contains("version") ? versionAt(item) : 0;
    // A document opened a second time under the same URI is replaced, not refused. It is checked
    // at once, without the wait that changes get.
    Document& document = server.documents[uri];
    document.text = std::move(text);
    document.version = version;
    publish(server, uri, document);
}

void closeDocument(Server& server, const json& params) {
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    // Erasing also drops a check that was still waiting. The empty list sent next clears what the
    // client shows for the document.
    server.documents.erase(uri);
    send(server, json{{"jsonrpc", "2.0"},
                      {"method", "textDocument/publishDiagnostics"},
                      {"params", json{{"uri", uri}, {"diagnostics", json::array()}}}});
}

enum class Handled { goOn, exit };

// A request's answer (a result or an error), by its method.
void answerRequest(Server& server, const json& id, const std::string& method, const json& params) {
    if (method == "initialize") {
        if (server.initialized) {
            replyError(server, id, kInvalidRequest, "the server is already initialized");
            return;
        }
        // Initialized only once its parameters were read: a refused one can be sent again.
        json result = initializeResult(server, params);
        server.initialized = true;
        reply(server, id, std::move(result));
        return;
    }
    if (!server.initialized) {
        replyError(server, id, kServerNotInitialized, "the server is not initialized yet");
        return;
    }
    if (server.shutDown) {
        replyError(server, id, kInvalidRequest, "the server is shutting down");
        return;
    }
    if (method == "shutdown") {
        server.shutDown = true;
        reply(server, id, nullptr);
    } else if (method == "textDocument/hover") {
        reply(server, id, hoverResult(server, params));
    } else if (method == "textDocument/completion") {
        reply(server, id, completionResult(server, params));
    } else if (method == "textDocument/codeAction") {
        reply(server, id, codeActionResult(server, params));
    } else if (method == "textDocument/documentSymbol") {
        reply(server, id, symbolResult(server, params));
    } else {
        replyError(server, id, kMethodNotFound, "unknown method " + method);
    }
}

void takeNotification(Server& server, const std::string& method, const json& params) {
    // A notification has no id to answer, so one that comes too early or after the shutdown is
    // dropped without a word.
    if (!server.initialized || server.shutDown) return;
    if (method == "textDocument/didOpen") {
        openDocument(server, params);
    } else if (method == "textDocument/didChange") {
        changeDocument(server, params);
    } else if (method == "textDocument/didClose") {
        closeDocument(server, params);
    }
    // Anything else (initialized, didSave, $/cancelRequest, settings) asks for nothing.
}

Handled handleMessage(Server& server, const std::string& body) {
    // A value nested deeper than any message of the protocol is left out as it is read:
    // copying or writing such a value would recurse once a level and overflow the stack.
    bool tooDeep = false;
    // Returning false drops only the nested value and parsing goes on, so the id can still be read
    // and the refusal sent under it.
    const auto nesting = [&tooDeep](int depth, json::parse_event_t, json&) {
        if (depth <= kDeepestNesting) return true;
        tooDeep = true;
        return false;
    };
    // The last argument turns exceptions off: malformed input comes back as a discarded value,
    // tested next.
    const json message = json::parse(body, nesting, false);
    if (message.is_discarded()) {
        replyError(server, nullptr, kParseError, "the message is not JSON");
        return Handled::goOn;
    }
    // contains must come before the const operator[], whose behaviour is undefined for a missing
    // key.
    const bool hasId = message.is_object() && message.contains("id") &&
                       (message["id"].is_number_integer() || message["id"].is_string());
    const json id = hasId ? message["id"] : json(nullptr);
    if (tooDeep) {
        replyError(
            server, id, kInvalidRequest,
            "a message nested more than " + std::to_string(kDeepestNesting) + " levels deep");
        return Handled::goOn;
    }
    if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
        // A client's answer to a request of ours: the server sends none, so there is none.
        if (message.is_object() && (message.contains("result") || message.contains("error"))) {
            return Handled::goOn;
        }
        replyError(server, id, kInvalidRequest, "not a request or a notification");
        return Handled::goOn;
    }
    const std::string method = message["method"].get<std::string>();
    // Missing params become an empty object, so a handler that needs a key fails in at() and the
    // request is answered with kInvalidParams.
    const json params = message.value("params", json::object());
    // An id of null or 1.5 makes the message neither a request nor a notification, so it is
    // refused before its method is looked at, even for exit.
    if (message.contains("id") && !hasId) {
        replyError(server, nullptr, kInvalidRequest, "a request's id is a number or a string");
        return Handled::goOn;
    }
    // Taken before the tests for initialization and shutdown, so a client can leave in any state.
    if (method == "exit") return Handled::exit;
    try {
        if (hasId) {
            answerRequest(server, id, method, params);
        } else {
            takeNotification(server, method, params);
        }
    } catch (const json::exception& wrong) {
        // A faulty notification is dropped here, since there is no id to answer.
        if (hasId)
            replyError(server, id, kInvalidParams, std::string("bad params: ") + wrong.what());
    } catch (const BadParameter& wrong) {
        if (hasId)
            replyError(server, id, kInvalidParams, std::string("bad params: ") + wrong.what());
    }
    return Handled::goOn;
}

// When the next waiting document is due to be checked (-1: none waits).
std::int64_t nextDue(const Server& server) {
    std::int64_t due = -1;
    for (const auto& [uri, document] : server.documents) {
        if (!document.waiting) continue;
        // Whichever comes first. Changes at 0, 100 and 200 ms are due at 350; if they keep coming
        // every 100 ms, the one at 900 would move the check to 1050, but the limit holds it at
        // 1000.
        const std::int64_t at = std::min(document.changedAt + kQuietMilliseconds,
                                         document.firstChangeAt + kLongestWaitMilliseconds);
        if (due < 0 || at < due) due = at;
    }
    return due;
}

// The test must agree with nextDue: if it were stricter, the loop would wake with a wait of 0,
// publish nothing and spin.
void publishDue(Server& server) {
    const std::int64_t now = platformMilliseconds();
    for (auto& [uri, document] : server.documents) {
        if (!document.waiting) continue;
        if (now >= std::min(document.changedAt + kQuietMilliseconds,
                            document.firstChangeAt + kLongestWaitMilliseconds)) {
            publish(server, uri, document);
        }
    }
}

}  // namespace

int runLanguageServer() {
    Server server;
    MessageReader reader;
    static char chunk[1 << 16];
    for (;;) {
        if (server.outputLost) {
            platformReportError("language server: the client stopped reading its answers");
            return kExitClientGone;
        }
        const std::int64_t due = nextDue(server);
        // With a check due at 350, the wait is 50 at time 300 and 0 at time 400, when it is
        // overdue. With none due, -1 is passed.
        const int wait =
            due < 0 ? -1
                    : static_cast<int>(std::max<std::int64_t>(0, due - platformMilliseconds()));
        const long got = platformReadInputBytes(chunk, sizeof chunk, wait);
        if (got < 0) {
            platformReportError("language server: the client went away without saying exit");
            return kExitClientGone;
        }
        // A read of 0 bytes adds nothing and lets the turn go on to publishDue. A message that has
        // come only in part stays in pending until later reads complete it.
        reader.pending.append(chunk, static_cast<std::size_t>(got));
        std::string body;
        std::string problem;
        // Every complete message is handled before any waiting check, so several changes that
        // arrive together are checked once.
        for (;;) {
            const FrameResult result = nextMessage(reader, body, problem);
            if (result == FrameResult::needMore) break;
            if (result == FrameResult::message) {
                if (handleMessage(server, body) == Handled::exit) return server.shutDown ? 0 : 1;
                continue;
            }
            platformReportError("language server: %s", problem.c_str());
            // No body was cut out, so there is no id to echo and the error goes out with null; the
            // loop then asks the reader for the next message.
            replyError(server, nullptr,
                       result == FrameResult::tooLarge ? kInvalidRequest : kParseError, problem);
        }
        // Runs on each turn, not only after a quiet read, so that steady input cannot hold a check
        // past its limit.
        publishDue(server);
    }
}
