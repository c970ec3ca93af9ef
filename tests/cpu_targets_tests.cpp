// The instruction sets that the dispatch may choose (platform/cpu_targets.cpp, in place of
// libhwy's runtime) against the compiler's own processor checks, which also ask the
// operating system whether it saves the wider registers; and the test override.
#include <gtest/gtest.h>

#include <cstdint>

#include "hwy/targets.h"

namespace {

class CpuTargets : public testing::Test {
protected:
    void TearDown() override { hwy::SetSupportedTargetsForTest(0); }
};

#if defined(__x86_64__) && defined(__GNUC__)
TEST_F(CpuTargets, AgreeWithTheCompilersProcessorChecks) {
    __builtin_cpu_init();
    const bool ssse3 = __builtin_cpu_supports("ssse3");
    const bool sse4 = ssse3 && __builtin_cpu_supports("sse4.1") &&
                      __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("pclmul") &&
                      __builtin_cpu_supports("aes");
    const bool avx2 = sse4 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                      __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("fma");
    const bool avx3 = avx2 && __builtin_cpu_supports("avx512f") &&
                      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
                      __builtin_cpu_supports("avx512bw");
    const struct {
        std::int64_t target;
        bool expected;
    } cases[] = {{HWY_SSSE3, ssse3}, {HWY_SSE4, sse4}, {HWY_AVX2, avx2}, {HWY_AVX3, avx3}};
    const std::int64_t supported = hwy::SupportedTargets();
    for (const auto& c : cases) {
        // AVX2 (and so AVX-512) also needs LZCNT and F16C, which the compiler's checks do
        // not name: for those only "detected means the compiler agrees" can be checked.
        const bool detected = (supported & c.target) != 0;
        if (c.target == HWY_AVX2 || c.target == HWY_AVX3) {
            if (detected) {
                EXPECT_TRUE(c.expected) << hwy::TargetName(c.target);
            }
        } else {
            EXPECT_EQ(detected, c.expected) << hwy::TargetName(c.target);
        }
    }
}
#endif

TEST_F(CpuTargets, AlwaysIncludeTheTargetTheCodeWasCompiledFor) {
    EXPECT_NE(hwy::SupportedTargets() & HWY_STATIC_TARGET, 0);
}

TEST_F(CpuTargets, ATestMaskReplacesTheDetectedTargetsUntilCleared) {
    const std::int64_t detected = hwy::SupportedTargets();
    hwy::SetSupportedTargetsForTest(HWY_STATIC_TARGET);
    EXPECT_EQ(hwy::SupportedTargets(), HWY_STATIC_TARGET);
    // Forcing makes the next dispatched call choose again.
    EXPECT_FALSE(hwy::GetChosenTarget().IsInitialized());
    hwy::SetSupportedTargetsForTest(0);
    EXPECT_EQ(hwy::SupportedTargets(), detected);
}

}  // namespace
