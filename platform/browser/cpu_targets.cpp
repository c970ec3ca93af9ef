// The instruction sets Highway may dispatch to in the browser. Debian's Highway brings the
// run-time part that detects the processor (SupportedTargets, the chosen target) only as a
// native library, so the web build defines it here: a module compiled with WebAssembly SIMD
// loads only in a browser that runs SIMD, so WASM is always available, with the portable
// EMU128 and SCALAR targets beside it.
#include "hwy/targets.h"

namespace hwy {

int64_t SupportedTargets() {
#ifdef SMOKEDOTS_BROWSER_NO_SIMD
    return HWY_EMU128 | HWY_SCALAR;  // to measure what the vectors gain
#else
    return HWY_WASM | HWY_EMU128 | HWY_SCALAR;
#endif
}

ChosenTarget& GetChosenTarget() {
    static ChosenTarget chosen;
    return chosen;
}

}  // namespace hwy
