// The instruction set the smoke step runs on in this browser ("WASM" for WebAssembly
// SIMD, "EMU128" for the plain loop), for the page's tests and measurements.
#include <emscripten.h>

#include "raster/smoke_step_targets.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* smokedots_smoke_step_target() {
    return smokeStepTargetName();
}
