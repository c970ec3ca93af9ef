// Script files read as DOS text mode read them: carriage returns dropped, Ctrl-Z ending
// the file, lines of at most 128 characters, the buffer untouched by a failed read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "script_test_support.h"

namespace {

using script_test::TempScript;

// Every line that the reads deliver, until the first failure.
std::vector<std::string> readAllLines(const std::string& content) {
    TempScript script(content);
    PlatformTextFile* file = platformOpenTextFile(script.path.c_str());
    EXPECT_NE(file, nullptr);
    std::vector<std::string> lines;
    char buffer[kLineBufferSize] = {};
    while (file != nullptr && platformReadLine(file, buffer)) lines.emplace_back(buffer);
    return lines;
}

using Lines = std::vector<std::string>;

TEST(TextFile, LinesKeepTheirLineFeed) {
    EXPECT_EQ(readAllLines("ab\ncd\n"), (Lines{"ab\n", "cd\n"}));
    EXPECT_EQ(readAllLines("ab\ncd"), (Lines{"ab\n", "cd"}));
    EXPECT_EQ(readAllLines("\n\n"), (Lines{"\n", "\n"}));
    EXPECT_EQ(readAllLines(""), Lines{});
}

TEST(TextFile, CarriageReturnsAreDroppedWherever) {
    EXPECT_EQ(readAllLines("ab\r\ncd\r\n"), (Lines{"ab\n", "cd\n"}));
    EXPECT_EQ(readAllLines("a\rb\r\r\n\r"), (Lines{"ab\n"}));
}

TEST(TextFile, CtrlZEndsTheFileForGood) {
    EXPECT_EQ(readAllLines("ab\ncd\x1a"
                           "ef\ngh\n"),
              (Lines{"ab\n", "cd"}));
    EXPECT_EQ(readAllLines("\x1a"
                           "ab\n"),
              Lines{});
}

TEST(TextFile, LongLineIsSplitAfter128Characters) {
    const std::string longLine = std::string(128, 'a') + "bc\n";
    EXPECT_EQ(readAllLines(longLine), (Lines{std::string(128, 'a'), "bc\n"}));
    // Carriage returns do not count toward the 128.
    const std::string withReturns = std::string(127, 'a') + "\r\r" + "b\n";
    // (The expected line is built in place: GCC 12's link-time optimiser warns, wrongly,
    // about the copy that operator+ of a temporary makes here.)
    std::string firstLine(127, 'a');
    firstLine.push_back('b');
    EXPECT_EQ(readAllLines(withReturns), (Lines{firstLine, "\n"}));
}

TEST(TextFile, FailedReadLeavesTheBufferUnchanged) {
    TempScript script("x\n");
    PlatformTextFile* file = platformOpenTextFile(script.path.c_str());
    ASSERT_NE(file, nullptr);
    char buffer[kLineBufferSize];
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_TRUE(platformReadLine(file, buffer));
    EXPECT_EQ(std::memcmp(buffer, "x\n\0###", 6), 0);  // only the line and its zero byte
    EXPECT_FALSE(platformReadLine(file, buffer));
    EXPECT_EQ(std::memcmp(buffer, "x\n\0###", 6), 0);
    EXPECT_FALSE(platformReadLine(file, buffer));  // and it stays at the end
}

TEST(TextFile, OpenFailuresSayWhy) {
    EXPECT_EQ(platformOpenTextFile("/nonexistent/file.scene"), nullptr);
    EXPECT_STREQ(platformOpenError(), "No such file or directory");
    EXPECT_EQ(platformOpenTextFile("/tmp"), nullptr);
    EXPECT_STREQ(platformOpenError(), "Is a directory");
    EXPECT_EQ(platformOpenTextFile(nullptr), nullptr);
}

}  // namespace
