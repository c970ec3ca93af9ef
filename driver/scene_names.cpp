// Scenes by name: the listing of both scene folders, and the hint for a mistyped name.
#include "driver/scene_names.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

constexpr int kExitNoScenes = 1;
constexpr int kExitScriptUnreadable = 6;

// The cast comes first because std::tolower is undefined for a negative value other than EOF, and
// a plain char may hold one for a byte of 0x80 or more.
std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Edits from a to b (insertions, deletions, substitutions, adjacent transpositions), each
// string's characters used once; stops counting above limit, which it then returns + 1.
std::size_t editDistance(const std::string& a, const std::string& b, std::size_t limit) {
    const std::size_t width = b.size() + 1;
    // The difference in length is the least number of edits possible, so a pair too far apart is
    // settled without a table: 3 letters against 6 with limit 1 returns 2. The larger size comes
    // first in each subtraction because an unsigned difference would wrap round.
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return limit + 1;
    // Three rows of the distance table are enough: current is row i, previous row i - 1, and
    // before row i - 2, which only the swap of neighbours reads.
    std::vector<std::size_t> before(width), previous(width), current(width);
    // Row 0: the first j characters of b are made from nothing by j insertions.
    for (std::size_t j = 0; j < width; ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j < width; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // Two neighbours the wrong way round cost one edit on top of the distance before both.
            // With "galxay" against "galaxy", i = j = 5 finds the pair crossed and takes before[3]
            // + 1 = 1, where substitutions alone would give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                current[j] = std::min(current[j], before[j - 2] + 1);
            }
        }
        // The two swaps must stay in this order: row i - 1 moves to before, row i to previous, and
        // the oldest row becomes current, to be overwritten.
        before.swap(previous);
        previous.swap(current);
    }
    // The last row filled is in previous after the swaps, or still row 0 when a is empty.
    return std::min(previous[b.size()], limit + 1);
}

}  // namespace

std::string closestSceneName(const std::string& typed, const std::vector<std::string>& names) {
    std::string wanted = typed;
    // A name that is nothing but ".scene" is kept whole, so that wanted does not become empty.
    if (wanted.size() > 6 && wanted.ends_with(".scene")) wanted.resize(wanted.size() - 6);
    // Only the name as typed counts as known here: "galaxy.scene" is not equal to "galaxy", so it
    // goes on and gets "galaxy" as its hint at distance 0.
    for (const std::string& name : names) {
        if (name == typed) return {};
    }
    return closestName(wanted, names);
}

std::string closestName(const std::string& typed, const std::vector<std::string>& names) {
    const std::string wanted = lowered(typed);
    if (wanted.empty()) return {};
    std::string best;
    std::size_t bestDistance = 0;
    for (const std::string& name : names) {
        // The shorter of the two names sets the limit, so "ring" against "rings" is allowed one
        // edit, not two.
        const std::size_t limit = std::min(name.size(), wanted.size()) <= 4 ? 1 : 2;
        const std::size_t distance = editDistance(wanted, lowered(name), limit);
        if (distance > limit) continue;
        // Equal distances go to the smaller name, so the answer does not depend on the order of
        // names.
        if (best.empty() || distance < bestDistance || (distance == bestDistance && name < best)) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

namespace {

std::string sourceOf(const BundledScene& scene) {
    if (!scene.users) return "bundled";
    return scene.hidesBundled ? "yours, hides bundled" : "yours";
}

}  // namespace

int listScenes() {
    const std::vector<BundledScene> scenes = platformBundledScenes();
    if (scenes.empty()) {
        const std::string bundled = platformSceneFolder();
        const std::string users = platformUserSceneFolder();
        // The quoted strings are temporaries that last until the end of this whole statement, so
        // their c_str() pointers hold during the call.
        platformReportError("no bundled scenes were found%s%s%s%s", bundled.empty() ? "" : " in ",
                            bundled.empty() ? "" : platformQuotedPath(bundled.c_str()).c_str(),
                            users.empty() ? "" : ", nor scenes of your own in ",
                            users.empty() ? "" : platformQuotedPath(users.c_str()).c_str());
        return kExitNoScenes;
    }
    std::size_t nameWidth = 0;
    std::size_t sourceWidth = 0;
    for (const BundledScene& scene : scenes) {
        // Widths are measured on the escaped text because that is what gets printed, and an
        // escaped name can be longer than the raw one.
        nameWidth = std::max(nameWidth, platformEscapedPath(scene.name.c_str()).size());
        sourceWidth = std::max(sourceWidth, sourceOf(scene).size());
    }
    for (const BundledScene& scene : scenes) {
        // A name and a description are shown as paths are: a control byte or a byte
        // outside well-formed UTF-8 in them cannot reach the terminal as it is.
        platformPrint("%-*s  %-*s  %s\n", static_cast<int>(nameWidth),
                      platformEscapedPath(scene.name.c_str()).c_str(),
                      static_cast<int>(sourceWidth), sourceOf(scene).c_str(),
                      platformEscapedPath(scene.description.c_str()).c_str());
    }
    return 0;
}

std::string mistypedSceneMeant(const char* typed, const std::string& path) {
    // A path that differs from what was typed has already been resolved to something else, and one
    // with a slash names a place, not a scene.
    if (path != typed || path == "-" || path.find('/') != std::string::npos) return {};
    const PlatformFileStamp stamp = platformFileStamp(path.c_str());
    // Only a file that is truly absent earns a hint; any other lookup error, such as a refused
    // permission, is no sign of a mistyped name.
    if (stamp.exists || stamp.lookupError != ENOENT) return {};
    std::vector<std::string> names;
    for (const BundledScene& scene : platformBundledScenes()) names.push_back(scene.name);
    return closestSceneName(path, names);
}

void stopIfMistypedScene(const char* typed, const std::string& path) {
    const std::string meant = mistypedSceneMeant(typed, path);
    if (meant.empty()) return;
    // ENOENT can be named outright, since a hint comes back only when the lookup failed with that
    // error.
    platformReportError("cannot open script %s: %s; did you mean %s?",
                        platformQuotedPath(path.c_str()).c_str(), std::strerror(ENOENT),
                        platformQuotedPath(meant.c_str()).c_str());
    platformSetVideoMode(kVideoModeText);
    platformExit(kExitScriptUnreadable);
}
