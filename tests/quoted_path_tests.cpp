// Paths in messages: one line, nothing the terminal would obey, readable names unchanged.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

TEST(QuotedPath, EscapesWhatWouldSplitOrSteerTheLine) {
    struct Case {
        const char* path;
        const char* shown;
    } cases[] = {
        {"galaxy.scene", "'galaxy.scene'"},
        {"", "''"},
        {"miss\ning", "'miss\\ning'"},
        {"a\tb\rc", "'a\\tb\\rc'"},
        {"x\x1b[31mRED", "'x\\x1b[31mRED'"},
        {"back\\slash", "'back\\\\slash'"},  // a literal backslash stays distinguishable
        {"del\x7f", "'del\\x7f'"},
        {"bell\a", "'bell\\x07'"},
        {"it's", "'it's'"},
        {"caf\xc3\xa9", "'caf\xc3\xa9'"},  // well-formed UTF-8 passes
        {"\xe2\x82\xac\xf0\x9f\x99\x82", "'\xe2\x82\xac\xf0\x9f\x99\x82'"},
        {"c1\xc2\x9b"
         "1m",
         "'c1\\xc2\\x9b1m'"},                  // U+009B, the 8-bit CSI
        {"latin\xe9", "'latin\\xe9'"},         // not UTF-8
        {"over\xc0\xaf", "'over\\xc0\\xaf'"},  // overlong '/'
        {"surrogate\xed\xa0\x80", "'surrogate\\xed\\xa0\\x80'"},
        {"cut\xe2\x82", "'cut\\xe2\\x82'"},  // a character cut off at the end
        {"big\xf4\x90\x80\x80", "'big\\xf4\\x90\\x80\\x80'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platformQuotedPath(c.path), c.shown) << c.shown;
        const std::string quoted = c.shown;
        EXPECT_EQ(platformEscapedPath(c.path), quoted.substr(1, quoted.size() - 2));
    }
}

TEST(QuotedPath, NoPathIsEmpty) {
    EXPECT_EQ(platformQuotedPath(nullptr), "''");
    EXPECT_EQ(platformEscapedPath(nullptr), "");
}

}  // namespace
