// Scenes by name: where the user's own scenes are looked for, which file a name opens
// (the current folder, then the user's scenes, then the bundled ones), and the scene a
// mistyped name probably means.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "driver/scene_names.h"
#include "platform/platform.h"

namespace {

TEST(SceneNames, TheUsersFolderFromTheEnvironment) {
    struct Case {
        const char* dataHome;  // nullptr: unset
        const char* home;
        std::string folder;
    } cases[] = {
        {"/data", "/home/a", "/data/smokedots/scenes"},
        {nullptr, "/home/a", "/home/a/.local/share/smokedots/scenes"},
        {"", "/home/a", "/home/a/.local/share/smokedots/scenes"},
        {"relative", "/home/a", "/home/a/.local/share/smokedots/scenes"},  // not absolute
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        c.dataHome ? setenv("XDG_DATA_HOME", c.dataHome, 1) : unsetenv("XDG_DATA_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(platformUserSceneFolder(), c.folder)
            << (c.dataHome ? c.dataHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
}

TEST(SceneNames, AUsersSceneGoesBeforeABundledOneOfItsName) {
    namespace fs = std::filesystem;
    const fs::path data = fs::path(testing::TempDir()) / "scene-names-data";
    const fs::path folder = data / "smokedots" / "scenes";
    fs::create_directories(folder);
    std::ofstream(folder / "galaxy.scene") << "# galaxy: my own galaxy\n";
    std::ofstream(folder / "mine.scene") << "# mine\n";
    setenv("XDG_DATA_HOME", data.c_str(), 1);

    EXPECT_EQ(platformScriptPath("mine"), (folder / "mine.scene").string());
    EXPECT_EQ(platformScriptPath("galaxy.scene"), (folder / "galaxy.scene").string());
    EXPECT_EQ(platformScriptPath("nothing"), "nothing");
    EXPECT_EQ(platformScriptPath("./mine"), "./mine");  // a path is never looked up
    int users = 0;
    for (const BundledScene& scene : platformBundledScenes()) {
        if (scene.name == "galaxy") {
            EXPECT_EQ(scene.description, "my own galaxy");
        }
        if (scene.users) ++users;
    }
    EXPECT_EQ(users, 2);
    fs::remove_all(data);
}

TEST(SceneNames, AMistypedNameAndTheSceneItMeans) {
    const std::vector<std::string> names = {"galaxy", "heartbeat", "letters", "starfire",
                                            "tumble", "ring",      "rings"};
    struct Case {
        const char* typed;
        const char* meant;  // "" for no suggestion
    } cases[] = {
        {"galxy", "galaxy"},        // a letter left out
        {"gallaxy", "galaxy"},      // one put in
        {"galaxu", "galaxy"},       // one changed
        {"galayx", "galaxy"},       // two swapped
        {"glxy", ""},               // two left out of a name of four
        {"hartbaet", "heartbeat"},  // two edits in a long name
        {"Galaxy", "galaxy"},       // capitals
        {"galxy.scene", "galaxy"},  // with its suffix
        {"rin", "ring"},            // one edit in a short name; the nearer of two
        {"ringss", "rings"},
        {"zzzz", ""},
        {"", ""},
        {"galaxy", ""},  // a known name is no mistake
        {"startfire", "starfire"},
    };
    for (const Case& c : cases) EXPECT_EQ(closestSceneName(c.typed, names), c.meant) << c.typed;
}

}  // namespace
