// Palette ramps: the single-precision running values, truncation, skipped entries and the
// ranges that write one entry or none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/script.h"

namespace {

// A p line from its eight fields, each written at its columns.
struct Ramp {
    const char* first;  // 3 characters
    const char* last;   // 3 characters
    const char* red[2];
    const char* green[2];
    const char* blue[2];
};

void applyRamp(const Ramp& ramp, Palette& palette) {
    char line[kLineBufferSize] = {};
    const std::string text = std::string("p") + ramp.first + " " + ramp.last + "  " + ramp.red[0] +
                             " " + ramp.red[1] + " " + ramp.green[0] + " " + ramp.green[1] + " " +
                             ramp.blue[0] + " " + ramp.blue[1] + "\n";
    ASSERT_LT(text.size(), sizeof line);
    std::memcpy(line, text.data(), text.size());
    ASSERT_EQ(line[10], ramp.red[0][0]);  // the fields stand at their columns
    ASSERT_EQ(line[25], ramp.blue[1][0]);
    applyPaletteRamp(line, palette);
}

TEST(PaletteRamp, GreyRampStepsByExactlyOne) {
    Palette palette;
    applyRamp({"000", "063", {"00", "63"}, {"00", "63"}, {"00", "63"}}, palette);
    for (int i = 0; i <= 63; ++i) {
        EXPECT_EQ(palette.red[i], i);
        EXPECT_EQ(palette.green[i], i);
        EXPECT_EQ(palette.blue[i], i);
    }
    EXPECT_EQ(palette.red[64], 0);  // not covered: stays black
}

TEST(PaletteRamp, SinglePrecisionRampEndsOneBelowItsEndValue) {
    Palette palette;
    applyRamp({"000", "031", {"00", "63"}, {"00", "00"}, {"63", "00"}}, palette);
    EXPECT_EQ(palette.red[0], 0);
    EXPECT_EQ(palette.red[28], 56);
    EXPECT_EQ(palette.red[29], 58);
    EXPECT_EQ(palette.red[30], 60);
    EXPECT_EQ(palette.red[31], 62);
    EXPECT_EQ(palette.green[31], 0);
    EXPECT_EQ(palette.blue[0], 63);
}

TEST(PaletteRamp, FallingRampTruncatesTowardZeroAtItsEnd) {
    Palette palette;
    applyRamp({"000", "255", {"63", "00"}, {"63", "63"}, {"00", "00"}}, palette);
    EXPECT_EQ(palette.red[0], 63);
    EXPECT_EQ(palette.red[255], 0);  // the running value is just below zero
    for (int i = 0; i < kPaletteEntries; ++i) {
        ASSERT_GE(palette.red[i], 0);
        ASSERT_EQ(palette.green[i], 63);
    }
}

TEST(PaletteRamp, ReversedRangeWritesNothing) {
    Palette palette;
    applyRamp({"100", "010", {"63", "63"}, {"63", "63"}, {"63", "63"}}, palette);
    for (int i = 0; i < kPaletteEntries; ++i) ASSERT_EQ(palette.red[i], 0);
}

TEST(PaletteRamp, EqualColoursFillTheRange) {
    Palette palette;
    applyRamp({"010", "020", {"40", "40"}, {"05", "05"}, {"00", "00"}}, palette);
    for (int i = 10; i <= 20; ++i) {
        EXPECT_EQ(palette.red[i], 40);
        EXPECT_EQ(palette.green[i], 5);
    }
    EXPECT_EQ(palette.red[9], 0);
    EXPECT_EQ(palette.red[21], 0);
}

TEST(PaletteRamp, OneEntryRangeTakesTheStartColour) {
    Palette palette;
    applyRamp({"255", "255", {"20", "63"}, {"30", "00"}, {"40", "10"}}, palette);
    EXPECT_EQ(palette.red[255], 20);
    EXPECT_EQ(palette.green[255], 30);
    EXPECT_EQ(palette.blue[255], 40);
    EXPECT_EQ(palette.red[254], 0);
}

TEST(PaletteRamp, RampFromBelowZeroEntersPartWay) {
    // "00/" is 0 * 100 + 0 * 10 + ('/' - '0') = -1: entry -1 is skipped, but the running
    // value still advances over it.
    Palette palette;
    applyRamp({"00/", "002", {"00", "03"}, {"00", "00"}, {"00", "00"}}, palette);
    EXPECT_EQ(palette.red[0], 1);
    EXPECT_EQ(palette.red[1], 2);
    EXPECT_EQ(palette.red[2], 3);
}

TEST(PaletteRamp, EntriesAbove255AreSkipped) {
    Palette palette;
    applyRamp({"250", "999", {"00", "63"}, {"00", "00"}, {"00", "00"}}, palette);
    EXPECT_EQ(palette.red[250], 0);
    EXPECT_EQ(palette.red[255], 0);  // 5 steps of 63 / 749
    EXPECT_EQ(palette.red[249], 0);
}

TEST(PaletteRamp, LaterRampWinsWhereTheyOverlap) {
    Palette palette;
    applyRamp({"000", "063", {"00", "63"}, {"00", "63"}, {"00", "63"}}, palette);
    applyRamp({"032", "040", {"10", "10"}, {"11", "11"}, {"12", "12"}}, palette);
    EXPECT_EQ(palette.red[31], 31);
    EXPECT_EQ(palette.red[32], 10);
    EXPECT_EQ(palette.blue[40], 12);
    EXPECT_EQ(palette.red[41], 41);
}

TEST(PaletteRamp, HighestEntryFieldEndsTheLoop) {
    // Bytes of 255 in the last-entry field give 207 * 111 = 22977, the largest value a
    // field can take; the ramp still ends and fills entries 0..255.
    char line[kLineBufferSize] = {};
    std::memcpy(line, "p000 \xff\xff\xff  63 63 00 00 00 00\n", 28);
    Palette palette;
    applyPaletteRamp(line, palette);
    EXPECT_EQ(palette.red[0], 63);
    EXPECT_EQ(palette.red[255], 63);
}

}  // namespace
