// Scripts that once made the fuzzer fail, and the fuzzer's edge-case seeds, run through the
// program: each ends normally or with status 5 or 6, never by a signal, a sanitizer report
// or another status; --check on the same script stops with the same status, or warns or
// says nothing when the show runs. In the sanitizer build this is the fuzzer's check
// without the fuzzer.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFramesPerScript = 40;  // as many as the fuzzer runs

std::vector<fs::path> scriptsIn(const fs::path& directory) {
    std::vector<fs::path> scripts;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        if (entry.is_regular_file() && entry.path().filename() != "README.md") {
            scripts.push_back(entry.path());
        }
    }
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

TEST(FuzzRegressions, EveryScriptEndsWithAnAllowedStatus) {
    const fs::path source = SMOKEDOTS_SOURCE_DIR;
    std::vector<fs::path> scripts = scriptsIn(source / "tests/data/fuzz-regressions");
    const std::vector<fs::path> seeds = scriptsIn(source / "fuzz/seeds");
    scripts.insert(scripts.end(), seeds.begin(), seeds.end());
    ASSERT_FALSE(seeds.empty());

    const fs::path errors = fs::temp_directory_path() /
                            ("smokedots-fuzz-regression-" + std::to_string(getpid()) + ".err");
    for (const fs::path& script : scripts) {
        SCOPED_TRACE(script.string());
        const std::string command =
            std::string("'") + SMOKEDOTS_BINARY +
            "' --display=none --fps=0 --frames=" + std::to_string(kFramesPerScript) + " '" +
            script.string() + "' </dev/null >/dev/null 2>'" + errors.string() + "'";
        const int waitStatus = std::system(command.c_str());
        std::ifstream errorFile(errors);
        std::stringstream errorText;
        errorText << errorFile.rdbuf();
        ASSERT_TRUE(WIFEXITED(waitStatus)) << "ended by a signal\n" << errorText.str();
        const int status = WEXITSTATUS(waitStatus);
        EXPECT_TRUE(status == 0 || status == 5 || status == 6) << "exit status " << status << "\n"
                                                               << errorText.str();

        // The checker reads the same bytes and stops exactly where the show stops.
        const std::string check = std::string("'") + SMOKEDOTS_BINARY + "' --check '" +
                                  script.string() + "' </dev/null >/dev/null 2>/dev/null";
        const int checkWait = std::system(check.c_str());
        ASSERT_TRUE(WIFEXITED(checkWait)) << "--check ended by a signal";
        const int checkStatus = WEXITSTATUS(checkWait);
        EXPECT_EQ(checkStatus == 1 ? 0 : checkStatus, status) << "--check status " << checkStatus;
    }
    fs::remove(errors);
}

}  // namespace
