// Builds without the language server: a web page has no standard input for an editor to
// talk on, and the Windows build leaves it out. --lsp says so.
#include "driver/language_server.h"

#include "platform/platform.h"

int runLanguageServer() {
#ifdef _WIN32
    platformReportError("--lsp is not part of the Windows build; run it on Linux");
#else
    platformReportError("--lsp needs standard input and output, which a web page has not");
#endif
    return 1;
}
