// Which instruction set the production smoke step runs on. For tests and benchmarks: a
// test can force each target in turn with hwy::SetSupportedTargetsForTest and check that
// the step really switched; a benchmark names the target in its report.
#pragma once

#include <cstdint>
#include <vector>

// The targets compiled into the smoke step that this processor can run, one bit each
// (HWY_AVX2, ...), widest first. Call it before forcing a target: forcing narrows it.
std::vector<std::int64_t> smokeStepTargets();
// The name of the target the next smokeStep call runs on ("AVX2", "SCALAR", ...).
const char* smokeStepTargetName();
