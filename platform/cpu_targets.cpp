// Which instruction sets this processor runs, for Highway's run-time dispatch (the smoke
// step and the point batch choose their code by it). Highway's headers need three functions
// from its runtime library: SupportedTargets, SetSupportedTargetsForTest and
// GetChosenTarget (and Abort, which their debug checks call in sanitizer builds). They are defined
// here instead of linking Debian's libhwy.so, which is shipped only as a shared library whose
// load-time constructor calibrates the benchmark timer of Highway's nanobenchmark: about 6 ms at
// every start, more than the whole start of a headless show, for a timer this program never uses.
// The detection follows Highway's rules for x86 (each target's group of CPUID features, and the
// operating system saving the wider registers); other processors get the targets the compiler was
// told to assume. In a web page Debian's Highway has no runtime library at all: a module
// compiled with WebAssembly SIMD loads only in a browser that runs SIMD, so WASM is always
// there, with the portable EMU128 and SCALAR targets beside it.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "hwy/base.h"
#include "hwy/targets.h"

#if HWY_ARCH_X86
#include <cpuid.h>
#endif

namespace {

// A mask given by a test in place of the detected targets; 0 when none is given.
std::int64_t targetsForTest = 0;

#if HWY_ARCH_X86

struct CpuidResult {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

CpuidResult cpuid(std::uint32_t leaf, std::uint32_t subleaf) {
    CpuidResult r;
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

bool bit(std::uint32_t reg, int index) {
    return (reg >> index) & 1u;
}

// The state components that the operating system saves on a task switch (XCR0).
std::uint32_t savedRegisterState() {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return low;
}

std::int64_t detectX86Targets() {
    const std::uint32_t maxLeaf = cpuid(0, 0).eax;
    const CpuidResult basic = cpuid(1, 0);
    const std::uint32_t maxExtendedLeaf = cpuid(0x80000000u, 0).eax;
    const CpuidResult extended =
        maxExtendedLeaf >= 0x80000001u ? cpuid(0x80000001u, 0) : CpuidResult{};
    const CpuidResult structured = maxLeaf >= 7 ? cpuid(7, 0) : CpuidResult{};

    const bool ssse3 = bit(basic.edx, 25) && bit(basic.edx, 26) && bit(basic.ecx, 0) &&
                       bit(basic.ecx, 9);  // SSE, SSE2, SSE3, SSSE3
    const bool sse4 = ssse3 && bit(basic.ecx, 19) && bit(basic.ecx, 20) && bit(basic.ecx, 1) &&
                      bit(basic.ecx, 25);  // SSE4.1, SSE4.2, CLMUL, AES
    const bool avx2 = sse4 && bit(basic.ecx, 28) && bit(structured.ebx, 5) &&  // AVX, AVX2
                      bit(extended.ecx, 5) &&                                  // LZCNT
                      bit(structured.ebx, 3) && bit(structured.ebx, 8) &&      // BMI, BMI2
                      bit(basic.ecx, 12) && bit(basic.ecx, 29);                // FMA, F16C
    const bool avx3 = avx2 && bit(structured.ebx, 16) && bit(structured.ebx, 17) &&
                      bit(structured.ebx, 30) && bit(structured.ebx, 31);  // F, DQ, BW, VL
    const bool avx3Dl = avx3 && bit(structured.ecx, 1) && bit(structured.ecx, 6) &&
                        bit(structured.ecx, 9) && bit(structured.ecx, 10) &&
                        bit(structured.ecx, 11) && bit(structured.ecx, 12) &&
                        bit(structured.ecx, 14);  // VBMI, VBMI2, VAES, VPCLMULQDQ, VNNI,
                                                  // BITALG, VPOPCNTDQ

    // Without OSXSAVE the registers beyond SSE's cannot be trusted to survive a task switch.
    const std::uint32_t state = bit(basic.ecx, 27) ? savedRegisterState() : 0;
    const bool xmmSaved = bit(state, 1);
    const bool ymmSaved = xmmSaved && bit(state, 2);
    const bool zmmSaved = ymmSaved && bit(state, 5) && bit(state, 6) && bit(state, 7);

    std::int64_t targets = HWY_BASELINE_SCALAR;  // EMU128, or SCALAR where EMU128 is broken
    if (ssse3 && xmmSaved) targets |= HWY_SSSE3;
    if (sse4 && xmmSaved) targets |= HWY_SSE4;
    if (avx2 && ymmSaved) targets |= HWY_AVX2;
    if (avx3 && zmmSaved) targets |= HWY_AVX3;
    if (avx3Dl && zmmSaved) targets |= HWY_AVX3_DL;
    return targets;
}

#endif  // HWY_ARCH_X86

std::int64_t detectTargets() {
#if HWY_ARCH_X86
    return detectX86Targets() | HWY_STATIC_TARGET;
#elif HWY_ARCH_WASM && defined(SMOKEDOTS_BROWSER_NO_SIMD)
    return HWY_EMU128 | HWY_SCALAR;  // to measure what the vectors gain
#elif HWY_ARCH_WASM
    return HWY_WASM | HWY_EMU128 | HWY_SCALAR;
#else
    return HWY_ENABLED_BASELINE | HWY_STATIC_TARGET;
#endif
}

}  // namespace

namespace hwy {

int64_t SupportedTargets() {
    const std::int64_t targets = targetsForTest != 0 ? targetsForTest : detectTargets();
    return targets != 0 ? targets : HWY_STATIC_TARGET;
}

// The next dispatched call chooses again, among the given targets (all detected ones for 0).
void SetSupportedTargetsForTest(int64_t targets) {
    targetsForTest = targets;
    GetChosenTarget().DeInit();
}

ChosenTarget& GetChosenTarget() {
    static ChosenTarget chosen;  // constant-initialised: no constructor runs at start-up
    return chosen;
}

// A failed check inside Highway's vector code: a fault of the program, reported as Highway's
// own runtime would report it.
void Abort(const char* file, int line, const char* format, ...) {
    std::fprintf(stderr, "smokedots: vector code check failed at %s:%d: ", file, line);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    std::abort();
}

}  // namespace hwy
