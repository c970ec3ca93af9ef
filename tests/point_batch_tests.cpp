// The batch projection and interpolation against the one-point functions they replace,
// on every instruction set this processor can run: random points and angles, every value
// of each angle, the edge coordinates, every morph period; and whole static and morph
// frames against the point-by-point frame builders they replaced.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "hwy/targets.h"
#include "motion/frame_start.h"
#include "motion/motion.h"
#include "motion/point_batch.h"
#include "motion/rotation.h"
#include "raster/smoke_step_targets.h"

namespace {

// The values cluster at the limits of 16 bits, around zero and around 350 in both signs, the depth
// at which an unrotated point reaches the eye; 349 and 351 lie one step to either side.
constexpr std::int16_t kEdgeCoordinates[] = {-32768, -32767, -16384, -351, -350, -349,  -1,
                                             0,      1,      349,    350,  351,  16383, 32767};

// The choice of target is a setting of the whole process, so tests do their work inside
// onEveryTarget; outside it the batch functions run on the default target.
class PointBatchOnEveryTarget : public testing::Test {
protected:
    // Zero lifts the restriction. GoogleTest calls this after a fatal failure as well, so a test
    // that ends early does not force its target on the next one.
    void TearDown() override { hwy::SetSupportedTargetsForTest(0); }

    // Runs check once per instruction set, with the batch functions forced onto it.
    template <typename Check>
    void onEveryTarget(Check check) {
        // The batch functions are built for the same targets as the smoke step.
        const std::vector<std::int64_t> targets = smokeStepTargets();
        // An empty list would let the loop below run no check and the test pass.
        ASSERT_FALSE(targets.empty());
        for (std::int64_t target : targets) {
            hwy::SetSupportedTargetsForTest(target);
            const std::string name = hwy::TargetName(target);
            // Confirms that the dispatch took the forced target; otherwise a run could compare
            // some other target's code and report it under this name.
            ASSERT_EQ(std::string(pointBatchTargetName()), name);
            SCOPED_TRACE(name);
            check();
            // A failed ASSERT inside check returns just from the function it stands in, so the
            // loop must look for it and stop here.
            if (HasFatalFailure()) return;
        }
    }
};

// Builds a rotation from settings in which the three angles alone differ from the defaults. Values
// outside 16 bits would wrap in the casts.
FrameRotation rotationOf(int pitch, int yaw, int roll) {
    SceneSettings settings;
    settings.pitch = static_cast<std::int16_t>(pitch);
    settings.yaw = static_cast<std::int16_t>(yaw);
    settings.roll = static_cast<std::int16_t>(roll);
    return reduceAngles(settings);
}

std::int16_t randomCoordinate(std::mt19937& random) {
    // Half the time anywhere in 16 bits, otherwise in a scene's usual range.
    if (random() % 2 == 0) return static_cast<std::int16_t>(random());
    // The remainder 0..800 becomes -400..400, which takes in the eye's depth: 750 gives 350. The
    // cast to int comes first because the generator's result is unsigned and would wrap below
    // zero.
    return static_cast<std::int16_t>(static_cast<int>(random() % 801) - 400);
}

// Projects the points as one batch and then one by one, and demands exact equality. ASSERT ends
// this function at the first difference, and entries from count on are not looked at.
void expectBatchMatchesPoints(const FrameRotation& rotation, const PointBatch& points, int count) {
    ProjectedBatch projected;
    projectBatch(rotation, points, count, projected);
    for (int i = 0; i < count; ++i) {
        const ProjectedPoint expected =
            rotateAndProject(rotation, points.x[i], points.y[i], points.z[i]);
        ASSERT_EQ(projected.screenX[i], expected.screenX) << "point " << i;
        ASSERT_EQ(projected.screenY[i], expected.screenY) << "point " << i;
        ASSERT_EQ(projected.depthDivisor[i], expected.depthDivisor) << "point " << i;
    }
}

PointBatch randomBatch(std::mt19937& random) {
    PointBatch points;
    for (int i = 0; i < kBatchCapacity; ++i) {
        points.x[i] = randomCoordinate(random);
        points.y[i] = randomCoordinate(random);
        points.z[i] = randomCoordinate(random);
    }
    return points;
}

TEST_F(PointBatchOnEveryTarget, ProjectionMatchesOnePointProjection) {
    onEveryTarget([] {
        // Seeded inside the lambda, so that each instruction set starts from the same generator
        // state.
        std::mt19937 random(7);
        // Every value of each angle, the other two at random.
        for (int axis = 0; axis < 3; ++axis) {
            for (int angle = 0; angle < 256; ++angle) {
                int angles[3] = {static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                                 static_cast<int>(random() % 256)};
                angles[axis] = angle;
                expectBatchMatchesPoints(rotationOf(angles[0], angles[1], angles[2]),
                                         randomBatch(random), kBatchCapacity);
            }
        }
        // Random angles, outside 0..255 too.
        for (int trial = 0; trial < 500; ++trial) {
            expectBatchMatchesPoints(
                rotationOf(static_cast<std::int16_t>(random()), static_cast<std::int16_t>(random()),
                           static_cast<std::int16_t>(random())),
                randomBatch(random), kBatchCapacity);
        }
    });
}

TEST_F(PointBatchOnEveryTarget, ProjectionMatchesAtEdgeCoordinates) {
    onEveryTarget([] {
        // Every combination of edge coordinates, under a set of angles that includes the
        // quarter turns and some that reach the eye (divisor 0) for some points.
        std::vector<std::int16_t> xs, ys, zs;
        // Fourteen values per axis give 14 x 14 x 14 = 2744 points, built once per target and
        // reused for each rotation.
        for (std::int16_t x : kEdgeCoordinates) {
            for (std::int16_t y : kEdgeCoordinates) {
                for (std::int16_t z : kEdgeCoordinates) {
                    xs.push_back(x);
                    ys.push_back(y);
                    zs.push_back(z);
                }
            }
        }
        for (int angles = 0; angles < 64; ++angles) {
            // The six bits of angles are three numbers of two bits: pitch, yaw and roll in steps
            // of 64, with 3 added to the roll. For 27, binary 011011, pitch is 3 x 64 = 192, yaw 2
            // x 64 = 128 and roll 1 x 64 + 3 = 67.
            const FrameRotation rotation =
                rotationOf((angles & 3) * 64, ((angles >> 2) & 3) * 64, (angles >> 4) * 64 + 3);
            for (std::size_t first = 0; first < xs.size(); first += kBatchCapacity) {
                PointBatch points;
                int count = 0;
                // Both the capacity and the end of the list limit a batch, so the last one may be
                // partly filled and count tells how far it is valid.
                for (std::size_t i = first; i < xs.size() && count < kBatchCapacity; ++i, ++count) {
                    points.x[count] = xs[i];
                    points.y[count] = ys[i];
                    points.z[count] = zs[i];
                }
                expectBatchMatchesPoints(rotation, points, count);
            }
        }
    });
}

TEST_F(PointBatchOnEveryTarget, ProjectionAtTheEyeGivesPositionZero) {
    onEveryTarget([] {
        // Without rotation the depth is z itself, so z = 350 puts a point at the eye.
        const FrameRotation rotation = rotationOf(0, 0, 0);
        PointBatch points;
        for (int i = 0; i < kBatchCapacity; ++i) {
            points.x[i] = static_cast<std::int16_t>(i);
            points.y[i] = static_cast<std::int16_t>(-i);
            // z runs through 340..359 again and again, so points 10, 30, 50 and so on lie at depth
            // 350. Point 10 has x = 10 and y = -10, so a zero position there is not just a zero
            // coordinate passed through.
            points.z[i] = static_cast<std::int16_t>(340 + i % 20);
        }
        ProjectedBatch projected;
        projectBatch(rotation, points, kBatchCapacity, projected);
        int atEye = 0;
        for (int i = 0; i < kBatchCapacity; ++i) {
            const ProjectedPoint expected =
                rotateAndProject(rotation, points.x[i], points.y[i], points.z[i]);
            ASSERT_EQ(projected.depthDivisor[i], expected.depthDivisor);
            if (expected.depthDivisor == 0) {
                ++atEye;
                EXPECT_EQ(projected.screenX[i], 0);
                EXPECT_EQ(projected.screenY[i], 0);
            }
        }
        EXPECT_GT(atEye, 0);  // the fixture really reaches the eye
    });
}

TEST_F(PointBatchOnEveryTarget, InterpolationMatchesForEveryMorphPeriod) {
    onEveryTarget([] {
        std::mt19937 random(11);
        constexpr std::int32_t kEdgeSteps[] = {0, 1, 2, 31, 32, 32767, 65534, 65535};
        for (std::int32_t periods = 1; periods <= 65535; ++periods) {
            // Per period a batch of random pairs with the extremes of 16 bits among them,
            // and a step that is an edge value or random: a whole batch for every 64th
            // period, the first 64 points for the others.
            const int count = periods % 64 == 0 ? kBatchCapacity : 64;
            PointBatch from;
            PointBatch to;
            for (int i = 0; i < count; ++i) {
                from.x[i] = static_cast<std::int16_t>(random());
                // Both ends are picked independently from the two extremes, so about half the
                // pairs are 65535 apart, a difference that does not fit in 16 bits.
                from.y[i] = static_cast<std::int16_t>(random() % 2 ? -32768 : 32767);
                from.z[i] = kEdgeCoordinates[i % std::size(kEdgeCoordinates)];
                to.x[i] = static_cast<std::int16_t>(random());
                to.y[i] = static_cast<std::int16_t>(random() % 2 ? 32767 : -32768);
                // The target index moves on once every three points while the source index moves
                // each time, so the pairing varies: point 4 goes from -350 to -32767.
                to.z[i] = kEdgeCoordinates[(i / 3) % std::size(kEdgeCoordinates)];
            }
            // The step is not kept below periods: with 7 periods it is kEdgeSteps[7], 65535, so
            // steps far beyond the end of a morph must agree too.
            const std::int32_t step = periods % 4 == 0 ? static_cast<std::int32_t>(random() % 65536)
                                                       : kEdgeSteps[periods % 8];
            // interpolateBatch writes its results over its first argument, so it works on a copy
            // and from stays whole for the expected values.
            PointBatch result = from;
            interpolateBatch(result, to, count, step, periods);
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(result.x[i], interpolateCoordinate(from.x[i], to.x[i], step, periods))
                    << "periods " << periods << " step " << step << " point " << i;
                ASSERT_EQ(result.y[i], interpolateCoordinate(from.y[i], to.y[i], step, periods))
                    << "periods " << periods << " step " << step << " point " << i;
                ASSERT_EQ(result.z[i], interpolateCoordinate(from.z[i], to.z[i], step, periods))
                    << "periods " << periods << " step " << step << " point " << i;
            }
        }
    });
}

// The frame builders as they were before the batch: one point at a time.
void referenceStaticFrame(SceneSettings& settings, ShowState& state, const ObjectTable& objects,
                          PointList& points) {
    // Comes before the test of the slot, so that a frame with no object to show still goes through
    // beginFrame.
    const Wobble wobble = beginFrame(settings, points);
    if (state.currentObject < 0 || state.currentObject >= kObjectSlots) return;
    const SceneObject& object = objects.slot[state.currentObject];
    for (int i = 0; i < usableDotCount(object); ++i) {
        toScreen(projectPoint(settings, state, object.x[i], object.y[i], object.z[i]), settings,
                 wobble, points);
    }
}

void referenceMorphFrame(SceneSettings& settings, ShowState& state, const ObjectTable& objects,
                         PointList& points) {
    const Wobble wobble = beginFrame(settings, points);
    const int slots = showSlotCount(settings);
    int target = state.currentObject;
    // An object number outside the show counts as 0. The source is the slot before the target,
    // wrapping round: with 2 slots, target 1 morphs from 0 and target 0 from 1.
    if (target < 0 || target >= slots) target = 0;
    const int source = target == 0 ? slots - 1 : target - 1;
    const SceneObject* from = &objects.slot[source];
    const SceneObject* to = &objects.slot[target];
    int fromDots = usableDotCount(*from);
    int toDots = usableDotCount(*to);
    // An empty side is replaced by the other, so that the object morphs into itself and each dot
    // is paired with its own copy. If both are empty, fromDots stays 0.
    if (fromDots == 0) {
        from = to;
        fromDots = toDots;
    } else if (toDots == 0) {
        to = from;
        toDots = fromDots;
    }
    // Still 0 just when both objects are empty: nothing is drawn, though beginFrame has already
    // run.
    if (fromDots == 0) return;
    const std::int32_t periods = settings.morphPeriods == 0 ? 1 : settings.morphPeriods;
    const int n = fromDots > toDots ? fromDots : toDots;
    for (int i = 0; i < n; ++i) {
        // Both objects are walked from the last dot to the first, and the smaller one starts over
        // when it runs out. With 5 and 291 dots, i = 0 pairs 4 with 290, i = 4 pairs 0 with 286
        // and i = 5 pairs 4 with 285.
        const int a = fromDots - 1 - i % fromDots;
        const int b = toDots - 1 - i % toDots;
        const std::int32_t step = state.morphStep;
        toScreen(projectPoint(settings, state,
                              interpolateCoordinate(from->x[a], to->x[b], step, periods),
                              interpolateCoordinate(from->y[a], to->y[b], step, periods),
                              interpolateCoordinate(from->z[a], to->z[b], step, periods)),
                 settings, wobble, points);
    }
}

struct FrameCase {
    const char* name;
    // Goes into slot 0, the object the morph frames start from.
    int sourceDots;
    // Goes into slot 1, the current object, so static frames draw these dots alone.
    int targetDots;
    bool wideCoordinates;  // anywhere in 16 bits, not only on screen
};

void PrintTo(const FrameCase& frameCase, std::ostream* out) {
    *out << frameCase.name;
}

class FramesOnEveryTarget : public PointBatchOnEveryTarget,
                            public testing::WithParamInterface<FrameCase> {};

void expectSamePoints(const PointList& expected, const PointList& actual) {
    ASSERT_EQ(actual.count, expected.count);
    // The entry after the last counted one is written too (and overwritten by the next
    // point that lands on screen), so it is compared as well.
    const int compared = expected.count < kSlotCapacity ? expected.count + 1 : kSlotCapacity;
    for (int i = 0; i < compared; ++i) {
        ASSERT_EQ(actual.screenX[i], expected.screenX[i]) << "point " << i;
        ASSERT_EQ(actual.screenY[i], expected.screenY[i]) << "point " << i;
    }
}

// Runs the two builders side by side for 300 frames, each on its own settings, state and list, so
// that a difference in what a frame carries over to the next can show too.
TEST_P(FramesOnEveryTarget, MatchPointByPointFrames) {
    const FrameCase frameCase = GetParam();
    onEveryTarget([&] {
        std::mt19937 random(3);
        ObjectTable objects;
        const int dots[2] = {frameCase.sourceDots, frameCase.targetDots};
        for (int slot = 0; slot < 2; ++slot) {
            SceneObject& object = objects.slot[slot];
            object.dotCount = static_cast<std::int16_t>(dots[slot]);
            for (int i = 0; i < kSlotCapacity; ++i) {
                object.x[i] = frameCase.wideCoordinates
                                  ? randomCoordinate(random)
                                  : static_cast<std::int16_t>(random() % 241) - 120;
                object.y[i] = frameCase.wideCoordinates
                                  ? randomCoordinate(random)
                                  : static_cast<std::int16_t>(random() % 241) - 120;
                object.z[i] = frameCase.wideCoordinates
                                  ? randomCoordinate(random)
                                  : static_cast<std::int16_t>(random() % 241) - 120;
            }
        }
        SceneSettings settings;
        settings.objectCount = 2;
        settings.xSkew = 13;
        settings.ySkew = -7;
        settings.pitchIncrement = 1;
        settings.yawIncrement = 3;
        settings.rollIncrement = -5;
        settings.morphPeriods = 37;
        ShowState state;
        state.currentObject = 1;
        SceneSettings expectedSettings = settings;
        ShowState expectedState = state;
        PointList points;
        PointList expectedPoints;
        for (int frame = 0; frame < 300; ++frame) {
            // Even frames are static and odd ones morph, so the morph sees the odd steps 1..39: 37
            // is exactly the number of periods and 39 lies beyond it.
            state.morphStep = static_cast<std::uint16_t>(frame % 40);
            expectedState.morphStep = state.morphStep;
            if (frame % 2 == 0) {
                buildStaticFrame(settings, state, objects, points);
                referenceStaticFrame(expectedSettings, expectedState, objects, expectedPoints);
            } else {
                buildMorphFrame(settings, state, objects, points);
                referenceMorphFrame(expectedSettings, expectedState, objects, expectedPoints);
            }
            SCOPED_TRACE(frame);
            expectSamePoints(expectedPoints, points);
            ASSERT_EQ(state.depthMinimum, expectedState.depthMinimum);
            ASSERT_EQ(state.depthMaximum, expectedState.depthMaximum);
            ASSERT_EQ(settings.pitch, expectedSettings.pitch);
        }
    });
}

// The names become parts of test names, which must be unique and hold just letters, digits and
// underscores. An empty source takes the branch that swaps in the target, two empty objects the
// early return.
INSTANTIATE_TEST_SUITE_P(
    Objects, FramesOnEveryTarget,
    testing::Values(FrameCase{"full", 291, 291, false}, FrameCase{"fewerInSource", 5, 291, false},
                    FrameCase{"fewerInTarget", 300, 17, false},
                    FrameCase{"emptySource", 0, 40, false}, FrameCase{"bothEmpty", 0, 0, false},
                    FrameCase{"oneDot", 1, 1, false}, FrameCase{"wide", 300, 299, true}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

}  // namespace
