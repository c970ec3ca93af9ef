// Helpers for the scene-script tests: scripts written to temporary files, the reader run
// on them with standard output captured, and the built program run on a script.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "common/records.h"
#include "script/script.h"

namespace script_test {

// A file in a fresh temporary directory, removed with the object.
struct TempScript {
    std::filesystem::path directory;
    std::filesystem::path path;

    explicit TempScript(const std::string& content, const std::string& name = "test.scene") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "smokedots-script-XXXXXX").string();
        directory = mkdtemp(pattern.data());
        path = directory / name;
        std::ofstream(path, std::ios::binary) << content;
    }
    ~TempScript() {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
    TempScript(const TempScript&) = delete;
    TempScript& operator=(const TempScript&) = delete;
};

struct ReadResult {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    std::string output;
};

// Runs readScript on content with a fresh scene and returns what it printed.
inline ReadResult readScriptText(const std::string& content) {
    TempScript script(content);
    ReadResult result;
    testing::internal::CaptureStdout();
    readScript(script.path.c_str(), *result.scene);
    result.output = testing::internal::GetCapturedStdout();
    return result;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

struct ProgramRun {
    int exitStatus = -1;
    std::string output;
    std::string errors;
};

// Runs the built program on scriptPath without a display, with no frames and no keys.
inline ProgramRun runProgram(const std::filesystem::path& scriptPath) {
    TempScript outputs("", "unused");
    const auto out = outputs.directory / "stdout";
    const auto err = outputs.directory / "stderr";
    const std::string command = std::string("'") + SMOKEDOTS_BINARY +
                                "' --display=none --fps=0 --frames=0 '" + scriptPath.string() +
                                "' </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
    ProgramRun run;
    const int status = std::system(command.c_str());
    if (status != -1 && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    run.output = readFile(out);
    run.errors = readFile(err);
    return run;
}

// The text that the program prints before the show starts.
inline constexpr const char* kStartPrompt = "Press any key to begin.\n\n";

}  // namespace script_test
