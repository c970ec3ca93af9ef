// A web page has no standard input for an editor to talk on: --lsp says so.
#include "driver/language_server.h"

#include "platform/platform.h"

int runLanguageServer() {
    platformReportError("--lsp needs standard input and output, which a web page has not");
    return 1;
}
