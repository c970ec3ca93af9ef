// Trigonometric tables, point projection, screen mapping and the object sequencer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "motion/motion.h"
#include "tests/show_test_support.h"

namespace {

// ---------------------------------------------------------------------------------------
// Tables

TEST(TrigTables, EveryEntryIsTheTruncatedFixedPointValueWithTheShortPi) {
    // The digits matter: with this pi, entry 64 falls just short of a quarter turn, so 256 * sin
    // comes to slightly under 256 and truncates to 255. A pi of full double precision would give
    // 256 there.
    constexpr double kShortPi = 3.14159;
    for (int i = 0; i < 256; ++i) {
        const double angle = 2 * kShortPi * i / 256;
        EXPECT_EQ(sinTable[i], static_cast<int>(256 * std::sin(angle))) << "sin " << i;
        EXPECT_EQ(cosTable[i], static_cast<int>(256 * std::cos(angle))) << "cos " << i;
    }
}

// Literal values check the table without going through the formula of the test above. Entry 1 of
// the sine is 256 * sin(0.0245) = 6.28, kept as 6; the cosine beside it is 255.92, kept as 255.
TEST(TrigTables, ListedEntries) {
    const int firstSines[] = {0, 6, 12, 18, 25, 31, 37, 43};
    const int firstCosines[] = {256, 255, 255, 255, 254, 254, 253, 252};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(sinTable[i], firstSines[i]) << i;
        EXPECT_EQ(cosTable[i], firstCosines[i]) << i;
    }
    EXPECT_EQ(sinTable[64], 255);
    EXPECT_EQ(sinTable[192], -255);
    EXPECT_EQ(cosTable[64], 0);
    EXPECT_EQ(cosTable[128], -255);
    EXPECT_EQ(cosTable[0], 256);
    // The loop starts at 1 because entry 0 of the cosine is the one place where the tables reach
    // 256. Everywhere else the magnitude stays within 255, even at the quarter and half turns.
    for (int i = 1; i < 256; ++i) {
        EXPECT_LE(std::abs(sinTable[i]), 255) << i;
        EXPECT_LE(std::abs(cosTable[i]), 255) << i;
    }
}

// ---------------------------------------------------------------------------------------
// Projection

struct ProjectionCase {
    const char* name;
    // Angles count 256 units to a turn, so 64 is a quarter turn.
    std::int16_t pitch, yaw, roll;
    std::int16_t x, y, z;
    // The position is measured from the centre of projection, before skew, offset and wobble are
    // applied by toScreen. The divisor is the rotated depth minus 350, so it is negative for
    // points on the far side of the eye.
    std::int32_t screenX, screenY, depthDivisor;
};

class Projection : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(Projection, GivesScreenPositionAndDepthDivisor) {
    const ProjectionCase& c = GetParam();
    SceneSettings settings;
    settings.pitch = c.pitch;
    settings.yaw = c.yaw;
    settings.roll = c.roll;
    ShowState state;
    const ProjectedPoint p = projectPoint(settings, state, c.x, c.y, c.z);
    EXPECT_EQ(p.screenX, c.screenX);
    EXPECT_EQ(p.screenY, c.screenY);
    EXPECT_EQ(p.depthDivisor, c.depthDivisor);
}

// With all angles 0 a coordinate becomes 256 * x / (350 - z), with the sign turned for y. For x =
// 120 and z = 0 that is 30720 / 350 = 87.77, kept as 87. The name of a case becomes part of the
// test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Projection,
    ::testing::Values(
        ProjectionCase{"XAxis", 0, 0, 0, 120, 0, 0, 87, 0, -350},
        ProjectionCase{"YAxisPointsUp", 0, 0, 0, 0, 120, 0, 0, -87, -350},
        // 256 * 10 / 400 = 6.4 and -256 * 20 / 400 = -12.8: both truncate toward zero.
        ProjectionCase{"TruncatesTowardZero", 0, 0, 0, 10, 20, -50, 6, -12, -400},
        ProjectionCase{"NearerPointIsLarger", 0, 0, 0, 100, 0, 100, 102, 0, -250},
        // t1 = 0, t2 = -120 * 255: the upper half of zr is -120.
        ProjectionCase{"QuarterPitch", 64, 0, 0, 120, 0, 0, 0, 0, -470},
        // Angles act by their low 8 bits: 256 + 64 is a quarter pitch, -192 as well.
        ProjectionCase{"PitchAbove255", 320, 0, 0, 120, 0, 0, 0, 0, -470},
        ProjectionCase{"NegativePitch", -192, 0, 0, 120, 0, 0, 0, 0, -470}),
    [](const auto& info) { return std::string(info.param.name); });

// projectPoint writes to the settings it is given: each angle is replaced by its low 8 bits. So -1
// becomes 255 and 300 becomes 300 - 256 = 44. Callers that need the raw angles afterwards have to
// pass a copy.
TEST(Projection, AnglesAreStoredBackReduced) {
    SceneSettings settings;
    settings.pitch = -1;
    settings.yaw = 300;
    settings.roll = 256;
    ShowState state;
    projectPoint(settings, state, 0, 0, 0);
    EXPECT_EQ(settings.pitch, 255);
    EXPECT_EQ(settings.yaw, 44);
    EXPECT_EQ(settings.roll, 0);
}

TEST(Projection, DepthExtremesFollowTheDivisors) {
    SceneSettings settings;
    ShowState state;
    // D = z - 350 with all angles 0. The first point only ever raises the maximum.
    const std::int16_t depths[] = {-100, -200, -50, -300, -250};
    // The starting 500000 survives the first point although -450 is below it, because a point that
    // raises the maximum is not compared with the minimum. The last point, at -600, lies between
    // both extremes and moves neither.
    const std::int32_t minimumAfter[] = {500000, -550, -550, -650, -650};
    const std::int32_t maximumAfter[] = {-450, -450, -400, -400, -400};
    for (int i = 0; i < 5; ++i) {
        projectPoint(settings, state, 0, 0, depths[i]);
        EXPECT_EQ(state.depthMinimum, minimumAfter[i]) << i;
        EXPECT_EQ(state.depthMaximum, maximumAfter[i]) << i;
    }
}

// Picture dots lie on a grid from -120 to 120 in a plane through the origin. The farthest corner
// is 120 * sqrt(2) = 169.7 away, so whatever the rotation the depth stays within -350 plus or
// minus 169.7. Rounded down, that gives the bounds -520 and -181.
TEST(Projection, PictureDotsNeverGiveDivisorZero) {
    SceneSettings settings;
    ShowState state;
    for (int angle = 0; angle < 256; angle += 5) {
        for (int r = 0; r < 25; r += 4) {
            for (int c = 0; c < 25; c += 4) {
                settings.pitch = static_cast<std::int16_t>(angle);
                // The multiples run the three angles at different speeds and go past 255 on
                // purpose of coverage: 255 * 3 = 765 acts as 253, because projectPoint reduces it.
                settings.yaw = static_cast<std::int16_t>(angle * 3);
                settings.roll = static_cast<std::int16_t>(angle * 7);
                const ProjectedPoint p =
                    projectPoint(settings, state, static_cast<std::int16_t>(10 * r - 120),
                                 static_cast<std::int16_t>(120 - 10 * c), 0);
                ASSERT_GE(p.depthDivisor, -520);
                ASSERT_LE(p.depthDivisor, -181);
            }
        }
    }
}

TEST(Projection, ExtremeCoordinatesWrapWithoutFault) {
    // Products of the largest coordinates wrap at 32 bits; the sanitizer build checks that
    // this stays defined. Divisors of 0 give no screen position.
    const std::int16_t extremes[] = {-32768, -32767, -1, 0, 1, 350, 32767};
    SceneSettings settings;
    ShowState state;
    for (int angle = 0; angle < 256; angle += 17) {
        for (std::int16_t x : extremes) {
            for (std::int16_t y : extremes) {
                for (std::int16_t z : extremes) {
                    settings.pitch = static_cast<std::int16_t>(angle);
                    settings.yaw = static_cast<std::int16_t>(angle + 40);
                    settings.roll = static_cast<std::int16_t>(angle + 90);
                    const ProjectedPoint p = projectPoint(settings, state, x, y, z);
                    // A divisor of 0 cannot be divided by, so the position is left at 0,0. The
                    // divisor itself is handed on as 0, which tells such a point from one that
                    // truly projects to the centre.
                    if (p.depthDivisor == 0) {
                        ASSERT_EQ(p.screenX, 0);
                        ASSERT_EQ(p.screenY, 0);
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Screen mapping

SceneSettings tenthSkews() {
    SceneSettings settings;
    // Skews are counted in tenths: 10 keeps the projected position at its own size, so expected
    // values can be worked out from the projection alone.
    settings.xSkew = 10;
    settings.ySkew = 10;
    return settings;
}

TEST(Wobble, WithAllAnglesZeroItIsZeroAcrossAnd33Down) {
    const Wobble wobble = frameWobble(SceneSettings{});
    EXPECT_EQ(wobble.x, 0);
    // The vertical wobble is (cosine + 9) >> 3, here (256 + 9) >> 3 = 33. It is why rows in the
    // tests below are centred on 133 and not on the default offset of 100.
    EXPECT_EQ(wobble.y, 33);
}

// The shifts round down, where a division would truncate toward zero. -255 >> 2 gives -64 and not
// -63, and (-255 + 9) >> 3 = -246 >> 3 gives -31 and not -30.
TEST(Wobble, UsesSumsOfTheAnglesAndArithmeticShifts) {
    SceneSettings settings;
    settings.pitch = 100;
    settings.yaw = 92;   // pitch + yaw = 192: sin -255 >> 2 = -64
    settings.roll = 36;  // roll + yaw = 128: (cos -255 + 9) >> 3 = -31
    const Wobble wobble = frameWobble(settings);
    EXPECT_EQ(wobble.x, -64);
    EXPECT_EQ(wobble.y, -31);
}

struct PlacementCase {
    std::int16_t skew;
    std::int16_t x, y;
    std::int16_t screenX, screenY;
};

// The first case traced: 120 projects to 87, the skew of 10 tenths leaves it, and the offset of
// 160 with a wobble of 0 gives column 247. Its row is 0 + 100 + 33 = 133. In the second case -87 +
// 133 gives row 46.
TEST(ToScreen, PlacesProjectedPointsWithSkewOffsetAndWobble) {
    const PlacementCase cases[] = {
        {10, 120, 0, 247, 133},
        {10, 0, 120, 160, 46},
        {1, 120, 0, 168, 133},   // default skew: a tenth of 87 is 8
        {1, -120, 0, 152, 133},  // -8.7 truncates toward zero to -8
    };
    for (const PlacementCase& c : cases) {
        SceneSettings settings;
        settings.xSkew = c.skew;
        settings.ySkew = c.skew;
        ShowState state;
        PointList points;
        // projectPoint may write the angles while frameWobble reads them, and the order of
        // evaluating arguments is not fixed. With all angles 0 the reduction changes nothing, so
        // either order gives the same wobble.
        toScreen(projectPoint(settings, state, c.x, c.y, 0), settings, frameWobble(settings),
                 points);
        ASSERT_EQ(points.count, 1) << c.x << "," << c.y;
        EXPECT_EQ(points.screenX[0], c.screenX) << c.x << "," << c.y;
        EXPECT_EQ(points.screenY[0], c.screenY) << c.x << "," << c.y;
    }
}

struct ClipCase {
    std::int32_t x, y;
    bool counted;
};

// The drawable area runs from 10 to 308 across and from 6 to 194 down, both ends included. Each
// limit is tried with its last accepted value and the first refused one.
TEST(ToScreen, CountsOnlyPointsInsideTheDrawableArea) {
    // With skew 10, offsets 0 and no wobble the projected position is the screen position.
    const ClipCase cases[] = {
        {308, 100, true}, {309, 100, false}, {10, 100, true},      {9, 100, false},
        {160, 194, true}, {160, 195, false}, {160, 6, true},       {160, 5, false},
        {10, 6, true},    {308, 194, true},  {-70000, 100, false},
    };
    SceneSettings settings = tenthSkews();
    settings.screenOffsetX = 0;
    settings.screenOffsetY = 0;
    for (const ClipCase& c : cases) {
        PointList points;
        toScreen(ProjectedPoint{c.x, c.y, -350}, settings, Wobble{}, points);
        EXPECT_EQ(points.count, c.counted ? 1 : 0) << c.x << "," << c.y;
        // The entry is written either way, as its low 16 bits.
        EXPECT_EQ(points.screenX[0], static_cast<std::int16_t>(c.x));
        EXPECT_EQ(points.screenY[0], static_cast<std::int16_t>(c.y));
    }
}

// toScreen writes at index count and moves count on when the point is inside. The first point
// lands at 500 + 160 = 660, outside, so its entry is free for the second, which lands at 1 + 160
// and 2 + 100.
TEST(ToScreen, DroppedPointIsOverwrittenByTheNext) {
    const SceneSettings settings = tenthSkews();
    PointList points;
    toScreen(ProjectedPoint{500, 0, -350}, settings, Wobble{}, points);
    toScreen(ProjectedPoint{1, 2, -350}, settings, Wobble{}, points);
    ASSERT_EQ(points.count, 1);
    EXPECT_EQ(points.screenX[0], 161);
    EXPECT_EQ(points.screenY[0], 102);
}

// -65400 + 65535 = 135 lies inside the area. With the offset taken as signed -1 the sum would be
// -65401 and the point would be dropped.
TEST(ToScreen, OffsetsAreAddedAsUnsigned16BitValues) {
    SceneSettings settings = tenthSkews();
    settings.screenOffsetX = -1;  // 65535, far right of the screen
    PointList points;
    toScreen(ProjectedPoint{-65400, 0, -350}, settings, Wobble{}, points);
    ASSERT_EQ(points.count, 1);
    EXPECT_EQ(points.screenX[0], 135);
}

TEST(ToScreen, PointAtTheEyeIsNotDrawn) {
    const SceneSettings settings = tenthSkews();
    // projectPoint needs settings it can write to, so it gets a copy and the const settings serve
    // toScreen.
    SceneSettings projecting = settings;
    ShowState state;
    PointList points;
    const ProjectedPoint p = projectPoint(projecting, state, 0, 0, 350);
    EXPECT_EQ(p.depthDivisor, 0);
    EXPECT_EQ(state.depthMaximum, 0);  // the extremes still see it
    // The position 0,0 alone would be counted, since the default offsets move it to 160,100. It is
    // the divisor of 0 that makes toScreen refuse the point.
    toScreen(p, settings, Wobble{}, points);
    EXPECT_EQ(points.count, 0);
    EXPECT_EQ(points.screenX[0], 0);
}

// ---------------------------------------------------------------------------------------
// Sequencer

// Screen position of a dot with all angles 0, skews 10, default offsets and the wobble of
// angle 0 (0 across, 33 down).
std::int16_t columnOf(int x) {
    // The integer division truncates toward zero as the projection does, so columnOf(70) is 160 +
    // 51 = 211. It holds for dots at depth 0.
    return static_cast<std::int16_t>(160 + 256 * x / 350);
}
// The projection points y up while rows grow downward, hence the minus: rowOf(-35) is 133 + 25 =
// 158. The base 133 is the offset 100 plus the wobble 33.
std::int16_t rowOf(int y) {
    return static_cast<std::int16_t>(133 - 256 * y / 350);
}

// The records one show needs, without frame buffers or drawing. No angle increments are set, so
// positions stay comparable with columnOf and rowOf through any number of frames.
struct Show {
    SceneSettings settings = tenthSkews();
    ShowState state;
    ObjectTable objects;
    PointList points;

    // The sequencer's part of one frame, as the frame loop runs it.
    void frame() {
        // The step is tested once, before anything is built. advanceObjectTimer may set it to 1 at
        // the end of a static frame, and that morph belongs to the next call; testing it again
        // afterwards would put two frames into one.
        if (state.morphStep == 0) {
            buildStaticFrame(settings, state, objects, points);
            advanceObjectTimer(settings, state, objects);
        } else {
            buildMorphFrame(settings, state, objects, points);
            advanceMorphStep(settings, state);
        }
    }
};

// One frame as seen from outside: the kind of frame built, and the state after it.
struct FrameRecord {
    // Kept separately because the state after the frame no longer tells it: the last static frame
    // of an object already leaves a step of 1.
    char kind;  // 'S' static, 'M' morph
    std::int16_t currentObject;
    std::uint16_t morphStep;
    bool operator==(const FrameRecord&) const = default;
};

std::vector<FrameRecord> runFrames(Show& show, int frames) {
    std::vector<FrameRecord> records;
    for (int i = 0; i < frames; ++i) {
        // Read before the frame runs, since frame() changes the step that decides the kind.
        const char kind = show.state.morphStep == 0 ? 'S' : 'M';
        show.frame();
        records.push_back({kind, show.state.currentObject, show.state.morphStep});
    }
    return records;
}

// "ol 1  150" shows object 1 in 151 static frames, the duration and one more, before its
// morph: what --explain and the scene documentation say.
TEST(Sequencer, DurationDGivesDPlusOneStaticFrames) {
    for (const std::int16_t duration : {0, 1, 150}) {
        Show show;
        show.settings.objectCount = 2;
        show.objects.slot[0].duration = duration;
        // Two frames more than the duration: for 150, records 0 to 150 are the 151 static frames
        // and record 151 is the first morph frame.
        const std::vector<FrameRecord> records = runFrames(show, duration + 2);
        for (int i = 0; i <= duration; ++i) EXPECT_EQ(records[i].kind, 'S') << duration;
        EXPECT_EQ(records[duration + 1].kind, 'M') << duration;
    }
}

// The row of the drawing sets x and the column sets y. Row 24, column 20 gives x = 120 and y =
// -80, shown at 160 + 87 = 247 and 133 + 58 = 191. Column 21 would give row 133 + 65 = 198, below
// the last drawable row 194, so it is dropped.
TEST(StaticFrame, PictureIsShownTransposed) {
    struct DotCase {
        int row, column;
        bool shown;
        std::int16_t screenX, screenY;
    };
    const DotCase cases[] = {
        {0, 0, true, 73, 46},   {12, 12, true, 160, 133}, {24, 20, true, 247, 191},
        {24, 0, true, 247, 46}, {0, 20, true, 73, 191},   {12, 21, false, 0, 0},
        {12, 24, false, 0, 0},
    };
    for (const DotCase& c : cases) {
        Show show;
        addDot(show.objects.slot[0], 10 * c.row - 120, 120 - 10 * c.column);
        buildStaticFrame(show.settings, show.state, show.objects, show.points);
        ASSERT_EQ(show.points.count, c.shown ? 1 : 0) << c.row << "," << c.column;
        if (c.shown) {
            EXPECT_EQ(show.points.screenX[0], c.screenX) << c.row << "," << c.column;
            EXPECT_EQ(show.points.screenY[0], c.screenY) << c.row << "," << c.column;
        }
    }
}

TEST(StaticFrame, AdvancesTheAnglesBeforeProjectingAndStartsFromAnEmptyList) {
    Show show;
    show.settings.pitch = 250;
    show.settings.pitchIncrement = 10;  // 260: a pitch of 4 this frame
    show.settings.yawIncrement = -3;
    // A count left over from an earlier frame; the builder must reset it, or the new point would
    // go behind seven stale ones.
    show.points.count = 7;
    addDot(show.objects.slot[0], 0, 0);
    buildStaticFrame(show.settings, show.state, show.objects, show.points);
    EXPECT_EQ(show.settings.pitch, 4);
    EXPECT_EQ(show.settings.yaw, 253);
    EXPECT_EQ(show.points.count, 1);
    // Wobble from pitch 4 + yaw 253 = 1 (mod 256): sin 6 >> 2 = 1; cos(253) = 255 -> 33.
    EXPECT_EQ(show.points.screenX[0], 161);
    EXPECT_EQ(show.points.screenY[0], 133);
}

// The reduction to 8 bits happens in projectPoint, which is not called for an object without dots.
// The sum 1 + 32767 is therefore left as it wrapped, where a projected point would have turned
// -32768 into 0.
TEST(StaticFrame, AnglesAdvanceEvenWithoutDots) {
    Show show;
    show.settings.rollIncrement = 32767;
    show.settings.roll = 1;
    buildStaticFrame(show.settings, show.state, show.objects, show.points);
    EXPECT_EQ(show.settings.roll, -32768);  // 16-bit wrap, not reduced without a point
    EXPECT_EQ(show.points.count, 0);
}

TEST(Sequencer, DurationsAndPeriodsDriveTheStates) {
    Show show;
    show.settings.objectCount = 2;
    show.settings.morphPeriods = 2;
    show.objects.slot[0].duration = 0;  // one static frame
    show.objects.slot[1].duration = 2;  // three static frames
    // Each record is the state after its frame. The last static frame of an object already moves
    // currentObject to the target and sets step 1, so during a morph currentObject names where the
    // dots are going. The step then counts up to one below the periods: with 2 periods just step 1
    // is built.
    const std::vector<FrameRecord> expected = {
        {'S', 1, 1}, {'M', 1, 0},                            // 0 -> 1, step 1 only
        {'S', 1, 0}, {'S', 1, 0}, {'S', 0, 1}, {'M', 0, 0},  // object 1, then 1 -> 0
        {'S', 1, 1},
    };
    EXPECT_EQ(runFrames(show, 7), expected);
}

// The timer starts at 0 and has already reached any negative duration after the first frame, so
// even -32768 gives one static frame, as 0 does.
TEST(Sequencer, NegativeDurationActsAsZero) {
    Show show;
    show.settings.objectCount = 2;
    show.settings.morphPeriods = 1;
    show.objects.slot[0].duration = -5;
    show.objects.slot[1].duration = -32768;
    const std::vector<FrameRecord> expected = {
        {'S', 1, 1}, {'M', 1, 0}, {'S', 0, 1}, {'M', 0, 0}, {'S', 1, 1},
    };
    EXPECT_EQ(runFrames(show, 5), expected);
}

// The default is 32 periods, and the step returns to 0 when it would reach 32, which leaves steps
// 1 to 31. The objects have no dots here: the sequencer runs on all the same.
TEST(Sequencer, DefaultMorphHas31FramesWithSteps1To31) {
    Show show;
    show.settings.objectCount = 2;
    runFrames(show, 1);
    ASSERT_EQ(show.state.morphStep, 1);
    for (int step = 1; step <= 31; ++step) {
        ASSERT_EQ(show.state.morphStep, step);
        show.frame();
    }
    EXPECT_EQ(show.state.morphStep, 0);
    EXPECT_EQ(show.state.currentObject, 1);
    // The next object must start its timer at 0, or its first static frames would be cut short.
    EXPECT_EQ(show.state.objectTimer, 0);
}

// The interpolation divides by the number of periods, so 0 must not reach it. The one frame built
// shows the whole way covered, the same result as with one period.
TEST(Sequencer, MorphPeriodsZeroLastOneFrameAndLandOnTheTarget) {
    Show show;
    show.settings.objectCount = 2;
    show.settings.morphPeriods = 0;
    addDot(show.objects.slot[0], -100, 50);
    addDot(show.objects.slot[1], 70, -35);
    const std::vector<FrameRecord> expected = {{'S', 1, 1}, {'M', 1, 0}};
    EXPECT_EQ(runFrames(show, 2), expected);
    ASSERT_EQ(show.points.count, 1);
    EXPECT_EQ(show.points.screenX[0], columnOf(70));
    EXPECT_EQ(show.points.screenY[0], rowOf(-35));
}

// Step 1 of 1 adds the full difference: -100 + 170 * 1 / 1 = 70 across and 50 - 85 = -35 down.
TEST(Sequencer, MorphPeriodsOnePlacesTheSingleFrameOnTheTarget) {
    Show show;
    show.settings.objectCount = 2;
    show.settings.morphPeriods = 1;
    addDot(show.objects.slot[0], -100, 50);
    addDot(show.objects.slot[1], 70, -35);
    runFrames(show, 2);
    ASSERT_EQ(show.points.count, 1);
    EXPECT_EQ(show.points.screenX[0], columnOf(70));
    EXPECT_EQ(show.points.screenY[0], rowOf(-35));
}

// With one object the slot after 0 is 0 again, so source and target are the same list. The
// differences are 0 and the dots stand still, but their order in the point list is reversed.
TEST(Sequencer, SingleObjectMorphsIntoItselfLookingStatic) {
    Show show;
    show.settings.objectCount = 1;
    for (int i = 0; i < 5; ++i) addDot(show.objects.slot[0], 20 * i - 40, 10 * i);
    show.frame();  // static, then the morph into itself starts
    // A copy, because the next frame rebuilds the same list.
    const PointList staticPoints = show.points;
    ASSERT_EQ(show.state.morphStep, 1);
    ASSERT_EQ(show.state.currentObject, 0);
    show.frame();  // morph step 1 of 32
    ASSERT_EQ(show.points.count, staticPoints.count);
    // Dots are walked from the last one backwards and each moves onto itself.
    for (int i = 0; i < staticPoints.count; ++i) {
        EXPECT_EQ(show.points.screenX[i], staticPoints.screenX[4 - i]) << i;
        EXPECT_EQ(show.points.screenY[i], staticPoints.screenY[4 - i]) << i;
    }
}

// A morph starts from the slot before currentObject. When currentObject is 0 that is the last slot
// in use, here 2. Halfway from 100,-60 to 0,0 is 100 - 100 / 2 = 50 and -60 + 60 / 2 = -30.
TEST(Sequencer, AfterTheLastObjectTheMorphRunsFromTheLastSlotToSlotZero) {
    Show show;
    show.settings.objectCount = 3;
    show.settings.morphPeriods = 2;  // the one morph frame is halfway
    addDot(show.objects.slot[0], 0, 0);
    addDot(show.objects.slot[1], 40, 0);
    addDot(show.objects.slot[2], 100, -60);
    runFrames(show, 4);  // S0, M0->1, S1, M1->2
    ASSERT_EQ(show.state.currentObject, 2);
    runFrames(show, 1);  // S2 starts the morph back to slot 0
    ASSERT_EQ(show.state.currentObject, 0);
    ASSERT_EQ(show.state.morphStep, 1);
    runFrames(show, 1);
    ASSERT_EQ(show.points.count, 1);
    EXPECT_EQ(show.points.screenX[0], columnOf(50));
    EXPECT_EQ(show.points.screenY[0], rowOf(-30));
}

// The limit is applied where the count is used and is not written back, so the settings keep the
// value they were given, as the last check of the loop confirms.
TEST(Sequencer, ObjectCountBelowOneActsAsOne) {
    for (std::int16_t count : {0, -3}) {
        Show show;
        show.settings.objectCount = count;
        show.settings.morphPeriods = 1;
        addDot(show.objects.slot[0], 30, 30);
        const std::vector<FrameRecord> expected = {{'S', 0, 1}, {'M', 0, 0}, {'S', 0, 1}};
        EXPECT_EQ(runFrames(show, 3), expected) << count;
        EXPECT_EQ(show.points.count, 1);  // the morph was slot 0 into slot 0
        EXPECT_EQ(show.settings.objectCount, count);
    }
}

TEST(Sequencer, ObjectCountAboveNineActsAsNine) {
    Show show;
    show.settings.objectCount = 12;
    show.settings.morphPeriods = 1;
    std::vector<std::int16_t> shown;
    // With durations 0 and one period, each object takes one static and one morph frame. Twenty
    // frames thus show ten objects, and the tenth is the return to slot 0 after slot 8.
    for (int frame = 0; frame < 2 * 10; ++frame) {
        if (show.state.morphStep == 0) shown.push_back(show.state.currentObject);
        show.frame();
    }
    const std::vector<std::int16_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(show.settings.objectCount, 12);
}

TEST(MorphFrame, LargerSourceIsPairedFromTheEndsBackwards) {
    // 100 source dots and 40 target dots on distinct grid points.
    Show show;
    show.settings.objectCount = 2;
    show.state.currentObject = 1;
    show.state.morphStep = 1;
    for (int i = 0; i < 100; ++i)
        addDot(show.objects.slot[0], 10 * (i % 10) - 50, 10 * (i / 10) - 50);
    for (int j = 0; j < 40; ++j) addDot(show.objects.slot[1], 10 * (j % 8) - 40, 10 * (j / 8) - 20);

    // Step 1 of 65535 stays on the source dots; step 1 of 1 lands on the target dots.
    show.settings.morphPeriods = 65535;
    // At step 1 of 65535 a difference of at most a few hundred divides to 0, so the positions
    // reveal which source dot each point came from. Building a frame does not move the step, so
    // the second build below uses step 1 again.
    buildMorphFrame(show.settings, show.state, show.objects, show.points);
    ASSERT_EQ(show.points.count, 100);
    for (int i = 0; i < 100; ++i) {
        const int a = 99 - i;
        ASSERT_EQ(show.points.screenX[i], columnOf(show.objects.slot[0].x[a])) << i;
        ASSERT_EQ(show.points.screenY[i], rowOf(show.objects.slot[0].y[a])) << i;
    }
    show.settings.morphPeriods = 1;
    buildMorphFrame(show.settings, show.state, show.objects, show.points);
    ASSERT_EQ(show.points.count, 100);
    for (int i = 0; i < 100; ++i) {
        // The shorter list starts again from its end when used up: point 39 uses target dot 0 and
        // point 40 uses dot 39. With 100 points, dots 20 to 39 are used three times and the others
        // twice.
        const int b = 39 - i % 40;
        ASSERT_EQ(show.points.screenX[i], columnOf(show.objects.slot[1].x[b])) << i;
        ASSERT_EQ(show.points.screenY[i], rowOf(show.objects.slot[1].y[b])) << i;
    }
}

// The move is -3 * 1 / 2, which integer division truncates to -1. A shift would round down to -2.
TEST(MorphFrame, InterpolationTruncatesTowardZero) {
    Show show;
    show.settings.objectCount = 2;
    show.settings.morphPeriods = 2;
    show.state.currentObject = 1;
    show.state.morphStep = 1;
    addDot(show.objects.slot[0], 0, 0);
    addDot(show.objects.slot[1], 0, -3);  // halfway is -1.5: -1, not -2
    buildMorphFrame(show.settings, show.state, show.objects, show.points);
    ASSERT_EQ(show.points.count, 1);
    EXPECT_EQ(show.points.screenY[0], rowOf(-1));
    // Guards the check above: neighbouring coordinates often share a row after projection. Here -1
    // maps to 133 and -2 to 134, so a wrong rounding would show.
    EXPECT_NE(rowOf(-1), rowOf(-2));
}

TEST(MorphFrame, ProductOfStepAndDifferenceWrapsAt32Bits) {
    // 65000 * 65535 passes 2^31: the product wraps to -35,192,296, the quotient by 65535
    // truncates to -537, and -32768 - 537 taken to 16 bits is 32231.
    Show show;
    show.settings.objectCount = 2;
    show.settings.morphPeriods = 65535;
    show.state.currentObject = 1;
    show.state.morphStep = 65000;
    addDot(show.objects.slot[0], -32768, 0);
    addDot(show.objects.slot[1], 32767, 0);
    // The expected point is projected with its own settings and state, leaving those of the show
    // untouched until the morph frame is built.
    SceneSettings projecting = show.settings;
    ShowState state;
    const ProjectedPoint expected = projectPoint(projecting, state, 32231, 0, 0);
    buildMorphFrame(show.settings, show.state, show.objects, show.points);
    PointList atSource;
    toScreen(expected, show.settings, frameWobble(show.settings), atSource);
    // The point projects to 256 * 32231 / 350 = 23574, far outside the area, so both counts are 0.
    // The comparison still works because toScreen writes the entry of a dropped point too.
    EXPECT_EQ(show.points.count, atSource.count);
    EXPECT_EQ(show.points.screenX[0], atSource.screenX[0]);
    EXPECT_EQ(show.points.screenY[0], atSource.screenY[0]);
}

// An empty side takes over the dots of the other, so source and target become the same and nothing
// moves. The number of points is that of the side that has dots, and with both empty the frame has
// none.
TEST(MorphFrame, ObjectsWithoutDotsBorrowTheOtherObjectsDots) {
    struct EmptyCase {
        const char* name;
        bool sourceHasDots, targetHasDots;
        std::uint16_t expectedCount;
    };
    const EmptyCase cases[] = {
        {"empty source", false, true, 2},
        {"empty target", true, false, 3},
        {"both empty", false, false, 0},
    };
    for (const EmptyCase& c : cases) {
        Show show;
        show.settings.objectCount = 2;
        show.settings.morphPeriods = 4;
        show.state.currentObject = 1;
        show.state.morphStep = 1;
        if (c.sourceHasDots) {
            for (int i = 0; i < 3; ++i) addDot(show.objects.slot[0], 30 * i, 0);
        }
        if (c.targetHasDots) {
            for (int i = 0; i < 2; ++i) addDot(show.objects.slot[1], 0, 30 * i);
        }
        buildMorphFrame(show.settings, show.state, show.objects, show.points);
        ASSERT_EQ(show.points.count, c.expectedCount) << c.name;
        // The dots that are there stay where they are, walked from the last one.
        const SceneObject& only = show.objects.slot[c.sourceHasDots ? 0 : 1];
        for (int i = 0; i < c.expectedCount; ++i) {
            const int dot = c.expectedCount - 1 - i;
            EXPECT_EQ(show.points.screenX[i], columnOf(only.x[dot])) << c.name << i;
            EXPECT_EQ(show.points.screenY[i], rowOf(only.y[dot])) << c.name << i;
        }
    }
}

// A dot count is limited to the range 0 to kSlotCapacity before it is used, so 32767 cannot run
// past the end of the arrays. The -4 acts as 0, which makes slot 1 empty, and the morph borrows
// the dots of slot 0.
TEST(MorphFrame, DotCountsBeyondTheListsAreCut) {
    Show show;
    show.settings.objectCount = 2;
    show.state.currentObject = 1;
    show.state.morphStep = 1;
    show.objects.slot[0].dotCount = 32767;
    show.objects.slot[1].dotCount = -4;
    buildMorphFrame(show.settings, show.state, show.objects, show.points);
    // Every dot of both lists is at the origin: 300 points, all counted.
    EXPECT_EQ(show.points.count, kSlotCapacity);
    buildStaticFrame(show.settings, show.state, show.objects, show.points);  // slot 1
    EXPECT_EQ(show.points.count, 0);
}

}  // namespace
