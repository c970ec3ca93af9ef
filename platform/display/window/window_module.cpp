// The module's one exported symbol: the table of its window functions. Everything else in
// the module is hidden, so that it neither needs nor replaces a symbol of the program.
#include "platform/display/window/window_module.h"

namespace {

WindowFunctions makeTable() {
    WindowFunctions table;
    table.layout.functions = sizeof(WindowFunctions);
#define SMOKEDOTS_WINDOW_FUNCTION_ENTRY(name) table.name = &::name;
    SMOKEDOTS_WINDOW_FUNCTIONS(SMOKEDOTS_WINDOW_FUNCTION_ENTRY)
#undef SMOKEDOTS_WINDOW_FUNCTION_ENTRY
    return table;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const WindowFunctions*
smokedotsWindowFunctions() {
    static const WindowFunctions table = makeTable();
    return &table;
}
