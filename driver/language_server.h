// --lsp: a language server for scene scripts on standard input and output, for any editor
// with a language client. The protocol is kept here (messages, documents, positions); the
// answers come from authoring/scene_document.h, from the checker and the explainer.
#pragma once

// Serves one client until it says exit: 0 after a shutdown request, 1 for an exit without
// one, and 1, with one line on standard error, when the client goes away (its end of
// standard input closed, or standard output no longer read) without saying exit.
int runLanguageServer();
