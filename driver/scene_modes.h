// The authoring modes that read a script without running the show: --check and --explain.
#pragma once

#include <string>

enum class CheckOutput { text, json };

// Prints the diagnostics of the script and returns the exit status: 0 with nothing to say,
// 1 with warnings, 5 or 6 when the show would stop so. As text they go to standard error,
// each as it is found, the stop as an error at its line, then "N warnings, M errors"; as
// JSON, one document on standard output. meant (may be empty) is the scene a mistyped
// name probably stands for: a script that cannot be opened says "did you mean" in its error.
int runSceneCheck(const char* path, CheckOutput output, const std::string& meant = {});

// Prints the script line by line with what each line does on standard output; returns 0,
// or 5 or 6 when the show would stop so (the stop then goes to standard error as --check
// gives it, with meant as for runSceneCheck).
int runSceneExplain(const char* path, const std::string& meant = {});
