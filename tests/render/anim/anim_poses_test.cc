/*
 * Checks the arithmetic on whole poses by calling the function table and comparing mapped results
 * with transforms worked out by hand, or by running an operation and its reverse and expecting the
 * start again. A skeleton supplies the joint count and, for space conversion, the parents. Output
 * poses usually start as zero bytes, so a correct result must have been written by the call under
 * test. All handles belong to the fixture's context and need no cleanup here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/render/anim/anim_fixture.h"

namespace anim {
namespace {

constexpr float kPi = 3.1415927f;

using AnimPosesTest = AnimTest;

// The rotation is zero as well, which is no valid rotation. It is what a blend gives when nothing
// contributes.
AnimTransform zero() { return transformOf({0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0}); }

// Scales the quaternion to length 1. The input must not be all zero, as the length is the divisor.
std::array<float, 4> unit(float x, float y, float z, float w) {
    const float l = std::sqrt(x * x + y * y + z * z + w * w);
    return {x / l, y / l, z / l, w / l};
}

TEST_F(AnimPosesTest, ComposeAppliesTheSecondTransformFirst) {
    const AnimHandle s = skeleton({-1});
    // The translation of b, (1,0,0), is scaled by 2, turned by 90 degrees to (0,2,0) and moved by
    // (1,0,0), which gives (1,2,0). The opposite order would give (1,1,0), so the test tells the
    // two apart. Scales multiply per axis.
    const AnimHandle a = pose(s, {transformOf({1, 0, 0}, aboutZ(kPi / 2), {2, 2, 2})});
    const AnimHandle b = pose(s, {transformOf({1, 0, 0}, aboutZ(kPi / 2), {1, 3, 1})});
    const AnimHandle out = pose(s);
    EXPECT_EQ(api_->animComposePoses(context_, a, b, out), 0);
    expectTransform(map(out)[0], transformOf({1, 2, 0}, aboutZ(kPi), {2, 6, 2}));
}

TEST_F(AnimPosesTest, InverseUndoesFromTheLeftAndFromTheRightOnlyForUniformScale) {
    const AnimHandle s = skeleton({-1, 0, 0});
    const AnimTransform nonUniform = transformOf({1, -2, 3}, unit(0.3f, -0.5f, 0.2f, 0.8f), {2, 0.5f, 4});
    const AnimTransform uniform = transformOf({1, -2, 3}, unit(0.3f, -0.5f, 0.2f, 0.8f), {3, 3, 3});
    const AnimTransform simple = transformOf({1, 0, 0}, aboutZ(kPi / 2), {2, 2, 2});
    const AnimHandle x = pose(s, {nonUniform, uniform, simple});
    const AnimHandle inverse = pose(s);
    const AnimHandle product = pose(s);
    EXPECT_EQ(api_->animInvertPose(context_, x, inverse), 0);
    // Worked by hand: the translation (1,0,0) is scaled to (0.5,0,0), turned by -90 degrees to
    // (0,-0.5,0) and negated.
    expectTransform(map(inverse)[2], transformOf({0, 0.5f, 0}, aboutZ(-kPi / 2), {0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(api_->animComposePoses(context_, inverse, x, product), 0);
    expectTransform(map(product)[0], identity());
    expectTransform(map(product)[1], identity());
    expectTransform(map(product)[2], identity());
    EXPECT_EQ(api_->animComposePoses(context_, x, inverse, product), 0);
    expectTransform(map(product)[1], identity());
    expectTransform(map(product)[2], identity());
    // With a different scale per axis, scaling and rotating cannot be swapped, so the inverse
    // cancels from the left only. The leftover is in the translation, and the test only asks that
    // it be clearly not zero.
    const AnimTransform right = map(product)[0];
    EXPECT_GT(std::fabs(right.t[0]) + std::fabs(right.t[1]) + std::fabs(right.t[2]), 0.1f);
}

TEST_F(AnimPosesTest, BlendingSumsByWeightOnTheNearerHemisphere) {
    const AnimHandle s = skeleton({-1});
    const AnimHandle a = pose(s, {transformOf({1, 0, 0}, {0, 0, 0, 1}, {1, 1, 1})});
    const AnimHandle b = pose(s, {transformOf({3, 0, 4}, {0, 0, 0, -1}, {2, 2, 2})});
    const AnimHandle c = pose(s, {transformOf({5, 5, 5}, aboutZ(kPi / 2), {9, 9, 9})});
    const auto q90 = aboutZ(kPi / 2);
    const AnimHandle d = pose(s, {transformOf({0, 0, 0}, {-q90[0], -q90[1], -q90[2], -q90[3]}, {0, 0, 0})});
    // The same output serves all cases and starts as the identity, so the all-zero results must be
    // written and nothing from an earlier case may leak into a later one.
    const AnimHandle out = pose(s, {identity()});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<AnimHandle> poses;
        std::vector<float> weights;
        AnimTransform expected;
    };
    // nl is the length of the identity plus a 90 degree rotation, (0, 0, h, 1 + h), before it is
    // normalised.
    const float h = std::sqrt(0.5f), nl = std::sqrt(h * h + (1 + h) * (1 + h));
    // First row: translation x is 0.25 * 1 + 0.75 * 3 = 2.5 and scale is 0.25 * 1 + 0.75 * 2 =
    // 1.75. The sign of a rotation follows the last pose that contributes. In the row with weights
    // 2, 0, 0 the skipped b would otherwise have turned the sign negative. With no contribution
    // the rotation stays zero instead of being divided by a zero length.
    const Case cases[] = {
        // b's rotation is flipped onto a's hemisphere... of the running sum: (0,0,0,.25) - .75 -> -1
        {{a, b}, {0.25f, 0.75f}, transformOf({2.5f, 0, 3}, {0, 0, 0, -1}, {1.75f, 1.75f, 1.75f})},
        {{a, c}, {1, 1}, transformOf({6, 5, 5}, {0, 0, h / nl, (1 + h) / nl}, {10, 10, 10})},
        // the running sum is flipped towards d: -(identity + 90 degrees) halved
        {{a, d}, {0.5f, 0.5f}, transformOf({0.5f, 0, 0}, {0, 0, -h / nl, -(1 + h) / nl}, {0.5f, 0.5f, 0.5f})},
        // weights are not normalised and a zero weight is skipped
        {{a, c, b}, {2, 0, 0}, transformOf({2, 0, 0}, {0, 0, 0, 1}, {2, 2, 2})},
        {{a, b}, {0, 0}, zero()},
        {{}, {}, zero()},
    };
    for (const Case& cs : cases) {
        EXPECT_EQ(api_->animBlendPoses(context_, static_cast<uint32_t>(cs.poses.size()), cs.poses.data(),
                                       cs.weights.data(), out),
                  0);
        expectTransform(map(out)[0], cs.expected);
    }
    const AnimHandle poses[] = {a};
    const float weights[] = {nan};
    // A NaN weight is not taken for zero: the call still returns 0 and the NaN reaches the output.
    EXPECT_EQ(api_->animBlendPoses(context_, 1, poses, weights, out), 0);
    EXPECT_TRUE(std::isnan(map(out)[0].t[0]));
}

TEST_F(AnimPosesTest, AddingTheDifferenceOfAAgainstBToBGivesBackA) {
    const AnimHandle s = skeleton({-1, 0, 1});
    const AnimHandle a = pose(s, {transformOf({1, 2, 3}, unit(0.1f, 0.7f, -0.2f, 0.5f), {2, 3, 0.5f}),
                                  transformOf({-4, 0, 1}, unit(-0.6f, 0.1f, 0.3f, -0.4f), {1, 1, 1}),
                                  transformOf({0, 0, 9}, {0, 0, 0, 1}, {0.25f, 4, 1})});
    // No scale here may be zero, since the difference of scales is a ratio: 2 against 4 on the
    // first axis gives 0.5, and adding it back multiplies 4 by 0.5.
    const AnimHandle b = pose(s, {transformOf({0, 1, 0}, unit(0.5f, 0.5f, 0.5f, 0.5f), {4, 1, 2}),
                                  transformOf({2, 2, 2}, unit(0.0f, -0.3f, 0.9f, 0.1f), {0.5f, 2, 1}),
                                  transformOf({1, 0, 0}, unit(0.2f, 0.2f, 0.2f, -0.9f), {1, 1, 1})});
    const AnimHandle difference = pose(s);
    const AnimHandle out = pose(s);
    EXPECT_EQ(api_->animSubtractPoses(context_, a, b, difference), 0);
    const AnimHandle layers[] = {difference};
    const float one[] = {1};
    EXPECT_EQ(api_->animAddPoses(context_, b, 1, layers, one, out), 0);
    // The check is per component, so the rotation must come back with its original sign too, even
    // where w is negative.
    for (int j = 0; j < 3; ++j) expectTransform(map(out)[j], map(a)[j]);
}

TEST_F(AnimPosesTest, LayeringByPartWeightMovesPartOfTheWay) {
    const AnimHandle s = skeleton({-1});
    // At weight 0.5 the translation is 1 + 0.5 * 2 = 2. The layer's scale counts as a factor that
    // is moved from 1 towards its value: on x it becomes 2, so 2 * 2 = 4, while on y and z it
    // stays 1.
    const AnimHandle base = pose(s, {transformOf({1, 0, 0}, {0, 0, 0, 1}, {2, 2, 2})});
    const AnimHandle layer = pose(s, {transformOf({2, 0, 0}, aboutZ(kPi / 2), {3, 1, 1})});
    // Its weight is 0, and its extreme values would show at once if it were added.
    const AnimHandle ignored = pose(s, {transformOf({99, 99, 99}, {1, 0, 0, 0}, {9, 9, 9})});
    const AnimHandle out = pose(s);
    const AnimHandle layers[] = {layer, ignored};
    const float weights[] = {0.5f, 0};
    EXPECT_EQ(api_->animAddPoses(context_, base, 2, layers, weights, out), 0);
    // Half way from the identity to 90 degrees, normalised, is 45 degrees.
    expectTransform(map(out)[0], transformOf({2, 0, 0}, aboutZ(kPi / 4), {4, 2, 2}));
}

TEST_F(AnimPosesTest, SpaceConversionGivesTheSameInPlaceAndBack) {
    // A chain of three joints and a second root, which must come through both conversions
    // unchanged.
    const AnimHandle s = skeleton({-1, 0, 1, -1});
    const std::vector<AnimTransform> local = {
        transformOf({1, 0, 0}, aboutZ(kPi / 2), {1, 1, 1}),
        transformOf({1, 0, 0}, {0, 0, 0, 1}, {2, 2, 2}),
        transformOf({0, 1, 0}, {0, 0, 0, 1}, {1, 1, 1}),
        transformOf({5, 6, 7}, {0, 1, 0, 0}, {3, 3, 3}),
    };
    // Joint 1 is (1,0,0) plus its own (1,0,0) turned by 90 degrees. Joint 2 offsets (0,1,0),
    // scaled by 2 and turned to (-2,0,0), from (1,1,0), giving (-1,1,0).
    const std::vector<AnimTransform> model = {
        local[0],
        transformOf({1, 1, 0}, aboutZ(kPi / 2), {2, 2, 2}),
        transformOf({-1, 1, 0}, aboutZ(kPi / 2), {2, 2, 2}),
        local[3],
    };
    const AnimHandle separate = pose(s);
    const AnimHandle inPlace = pose(s, local);
    // The separate output is made first, because the next call overwrites its input.
    EXPECT_EQ(api_->animLocalToModel(context_, inPlace, separate), 0);
    EXPECT_EQ(api_->animLocalToModel(context_, inPlace, inPlace), 0);
    for (int j = 0; j < 4; ++j) {
        expectTransform(map(separate)[j], model[j]);
        expectTransform(map(inPlace)[j], model[j]);
    }
    const AnimHandle back = pose(s);
    EXPECT_EQ(api_->animModelToLocal(context_, separate, back), 0);
    // In place, each child needs its parent's model transform from before that parent is turned
    // into local space.
    EXPECT_EQ(api_->animModelToLocal(context_, inPlace, inPlace), 0);
    for (int j = 0; j < 4; ++j) {
        expectTransform(map(back)[j], local[j]);
        expectTransform(map(inPlace)[j], local[j]);
    }
}

TEST_F(AnimPosesTest, CopyingWritesTheSourcesJointsIntoTheDestination) {
    const AnimHandle s = skeleton({-1, 0});
    const AnimHandle from = pose(s, {transformOf({1, 2, 3}, {0, 0, 0, 1}, {1, 1, 1}), identity()});
    const AnimHandle to = pose(s);
    EXPECT_EQ(api_->animCopyPose(context_, from, to), 0);
    // Tolerance 0, as a copy does no arithmetic that could round.
    expectTransform(map(to)[0], map(from)[0], 0);
    expectTransform(map(to)[1], identity(), 0);
    EXPECT_EQ(api_->animUnmapPose(context_, to), 0);
}

}  // namespace
}  // namespace anim
