// Scenes by name: the list of the user's and the bundled scenes, and the known name a
// mistyped one was probably meant to be.
#pragma once

#include <string>
#include <vector>

// The name among names nearest to typed (a trailing ".scene" of typed is ignored, letters
// compared without case), counting a letter put in, left out, changed, or two neighbours
// swapped as one edit: at most one edit for names of up to four letters, two for longer
// ones. The first in alphabetical order of the nearest; "" when none is that near, or
// when typed is one of the names.
std::string closestSceneName(const std::string& typed, const std::vector<std::string>& names);
// The same nearness for any kind of name (options, warning names), typed taken as it is.
std::string closestName(const std::string& typed, const std::vector<std::string>& names);

// --list-scenes: one line a scene on standard output, its name, where it comes from and
// its description in columns; the status to end with (1, after a line on standard error,
// when no scene was found).
int listScenes();

// For a script named without a path that is neither a file nor a scene (typed is the name
// as given, path what platformScriptPath made of it): when a scene's name is a small edit
// away, the program ends as for any script that cannot be opened (status 6), the line
// naming the scene it probably means. Returns otherwise.
void stopIfMistypedScene(const char* typed, const std::string& path);
// The scene such a name probably means, or "" (also when it names a file or a scene).
std::string mistypedSceneMeant(const char* typed, const std::string& path);
