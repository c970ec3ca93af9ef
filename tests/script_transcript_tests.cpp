// The console text of a whole example scene, through the built program, against the
// transcript kept with the tests. Only the text up to the start prompt belongs to the
// script; the closing report follows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "script_test_support.h"

namespace {

const std::filesystem::path kSourceDirectory = SMOKEDOTS_SOURCE_DIR;

TEST(ExampleTranscript, GalaxyPrintsItsSettingsAndPicturesExactly) {
    const std::string expected =
        script_test::readFile(kSourceDirectory / "tests/data/galaxy.transcript");
    ASSERT_FALSE(expected.empty());
    const auto run = script_test::runProgram(kSourceDirectory / "examples/galaxy.scene");
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    ASSERT_GE(run.output.size(), expected.size());
    EXPECT_EQ(run.output.substr(0, expected.size()), expected);
}

}  // namespace
