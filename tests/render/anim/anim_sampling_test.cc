/*
 * Checks what a clip yields at a given time: single curves, whole joint transforms, rotations and
 * the root motion between two times. Most tests build a small clip from curves, sample it into a
 * fresh pose and compare the mapped transform with values worked out by hand. Clips hold key times
 * and values per channel, and a track writes a joint's whole transform, filling channels without
 * keys from the identity. Root motion reads a clip's separate root track and needs no pose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/render/anim/anim_fixture.h"

namespace anim {
namespace {

constexpr float kPi = 3.1415927f;

class AnimSamplingTest : public AnimTest {
protected:
    // Samples a one-track clip driving joint 0 of a one-joint pose at time t.
    AnimTransform sample(const std::vector<Curve>& curves, float t) {
        // The call needs "this->" because the new variable already hides the method of the same
        // name in its own initialiser. The pose starts as zero bytes, so the identity in undriven
        // channels must come from sampling.
        const AnimHandle pose = this->pose(skeleton({-1}));
        const AnimHandle clip = this->clip({0}, {curves});
        EXPECT_EQ(api_->animSampleClip(context_, clip, t, pose), 0);
        return map(pose)[0];
    }
};

TEST_F(AnimSamplingTest, CurvesClampToTheirKeysAndTakeTheLaterOfEqualTimes) {
    // Two keys share time 1. The curve climbs towards 10 before it, so 0.5 gives 5. At 1 the later
    // key takes over, and time 2 gives 20 + 0.5 * (40 - 20) = 30.
    const std::vector<AnimKey> keys = {key(0, 0), key(1, 10), key(1, 20), key(3, 40)};
    // At time 1 the values give 2 from the end key and 0.25 * 2 * (0.5 * 1 - 0.5 * 3) = -0.5 from
    // the slopes, so 1.5. At 0.5 the slope part cancels out and 0.625 remains.
    const std::vector<AnimKey> cubic = {key(0, 0, 0, 1), key(2, 4, 3, 0)};
    struct Case {
        std::vector<AnimKey> keys;
        uint32_t interpolation;
        float time, value;
    };
    // Times outside the keys take the nearest key's value, and a single key holds everywhere. Step
    // keeps the earlier value until the next key's time is reached. An unknown interpolation, or
    // slerp on a translation channel, gives the linear result.
    const Case cases[] = {
        {keys, ANIM_INTERP_LINEAR, -1, 0},
        {keys, ANIM_INTERP_LINEAR, 0, 0},
        {keys, ANIM_INTERP_LINEAR, 0.5f, 5},
        {keys, ANIM_INTERP_LINEAR, 1, 20},
        {keys, ANIM_INTERP_LINEAR, 2, 30},
        {keys, ANIM_INTERP_LINEAR, 3, 40},
        {keys, ANIM_INTERP_LINEAR, 9, 40},
        {keys, ANIM_INTERP_STEP, 0.99f, 0},
        {keys, ANIM_INTERP_STEP, 2.99f, 20},
        {keys, ANIM_INTERP_STEP, 3, 40},
        {keys, 77, 2, 30},
        {keys, ANIM_INTERP_SLERP, 2, 30},
        {{key(5, 7)}, ANIM_INTERP_LINEAR, -100, 7},
        {{key(5, 7)}, ANIM_INTERP_CUBIC, 100, 7},
        // (2u + 1)v²y0 + (2v + 1)u²y1 + uvd(v m0 - u m1) at u = v = 1/2, d = 2
        {cubic, ANIM_INTERP_CUBIC, 1, 1.5f},
        {cubic, ANIM_INTERP_CUBIC, 0.5f, 0.625f},
        {cubic, ANIM_INTERP_CUBIC, 2, 4},
        {cubic, ANIM_INTERP_LINEAR, 1, 2},
    };
    for (const Case& c : cases) {
        const AnimTransform t = sample({{0, c.keys, c.interpolation}}, c.time);
        EXPECT_FLOAT_EQ(t.t[0], c.value) << "interpolation " << c.interpolation << " at " << c.time;
        // Takes the sampled x as given, so this checks only the nine channels without keys.
        expectTransform(transformOf({t.t[0], 0, 0}, {0, 0, 0, 1}, {1, 1, 1}), t);
    }
}

TEST_F(AnimSamplingTest, EveryChannelDrivesItsFloatAndTheRotationIsNormalised) {
    std::vector<Curve> curves;
    // Channel c runs from c + 1 to c + 3 over two seconds and is c + 2 at time 1: the translation
    // is 2, 3, 4, the raw rotation 5, 6, 7, 8 and the scale 9, 10, 11. A mixed-up channel would
    // therefore show.
    for (unsigned c = 0; c < 10; ++c) curves.push_back({c, {key(0, float(c + 1)), key(2, float(c + 3))}});
    const AnimTransform t = sample(curves, 1);
    const float q[4] = {5, 6, 7, 8};
    const float length = std::sqrt(25.0f + 36 + 49 + 64);
    expectTransform(t,
                    transformOf({2, 3, 4}, {q[0] / length, q[1] / length, q[2] / length, q[3] / length}, {9, 10, 11}));
}

TEST_F(AnimSamplingTest, ATrackWithoutKeysWritesTheIdentity) {
    const AnimTransform t = sample({}, 3);
    expectTransform(t, identity(), 0);
}

TEST_F(AnimSamplingTest, RotationsSlerpOnlyWhenRotationXAsksAndAllFourMatch) {
    const float h = std::sqrt(0.5f);
    // Four rotation curves from the identity to 90 degrees about z. A sign of -1 negates the
    // second key, which is still the same rotation. The extra w key repeats the last value, so
    // only the key count differs.
    auto rotation = [&](uint32_t xInterpolation, uint32_t yInterpolation, float sign, bool extraW) {
        std::vector<AnimKey> w = {key(0, 1), key(1, sign * h)};
        if (extraW) w.push_back(key(2, sign * h));
        return std::vector<Curve>{{3, {key(0, 0), key(1, 0)}, xInterpolation},
                                  {4, {key(0, 0), key(1, 0)}, yInterpolation},
                                  {5, {key(0, 0), key(1, sign * h)}},
                                  {6, w}};
    };
    // A quarter of 90 degrees is pi / 8, and a quaternion holds half the angle, hence pi / 16.
    const float slerpZ = std::sin(kPi / 16), slerpW = std::cos(kPi / 16);  // a quarter of 90 degrees
    const float nz = 0.25f * h, nw = 0.75f + 0.25f * h, nl = std::sqrt(nz * nz + nw * nw);
    struct Case {
        const char* name;
        std::vector<Curve> curves;
        float z, w;
    };
    // Slerp gives z of about 0.1951 and the normalised linear blend about 0.1874, far enough apart
    // for the tolerance of 1e-6. Slerp asked for on y alone, or with unequal key counts, falls
    // back to the linear result.
    const Case cases[] = {
        {"slerp", rotation(ANIM_INTERP_SLERP, 0, 1, false), slerpZ, slerpW},
        {"slerp of a negated key takes the short arc", rotation(ANIM_INTERP_SLERP, 0, -1, false), slerpZ, slerpW},
        {"unequal key counts", rotation(ANIM_INTERP_SLERP, 0, 1, true), nz / nl, nw / nl},
        {"slerp on rotation y", rotation(0, ANIM_INTERP_SLERP, 1, false), nz / nl, nw / nl},
        {"linear", rotation(0, 0, 1, false), nz / nl, nw / nl},
    };
    for (const Case& c : cases) {
        const AnimTransform t = sample(c.curves, 0.25f);
        EXPECT_NEAR(t.q[2], c.z, 1e-6f) << c.name;
        EXPECT_NEAR(t.q[3], c.w, 1e-6f) << c.name;
        EXPECT_EQ(t.q[0], 0) << c.name;
    }
}

TEST_F(AnimSamplingTest, SlerpNormalisesKeysAndBlendsLinearlyWhenTheyAreClose) {
    // Keys of length 2; two degrees apart, above the 0.9995 dot product.
    const float a = 2 * kPi / 180;
    const std::vector<Curve> curves = {{3, {key(0, 0), key(1, 0)}, ANIM_INTERP_SLERP},
                                       {4, {key(0, 0), key(1, 0)}},
                                       {5, {key(0, 0), key(1, 2 * std::sin(a / 2))}},
                                       {6, {key(0, 2), key(1, 2 * std::cos(a / 2))}}};
    const float z = 0.5f * std::sin(a / 2), w = 0.5f + 0.5f * std::cos(a / 2), l = std::sqrt(z * z + w * w);
    AnimTransform t = sample(curves, 0.5f);
    EXPECT_NEAR(t.q[2], z / l, 1e-7f);
    EXPECT_NEAR(t.q[3], w / l, 1e-7f);
    // Before the first key its value is used, but normalised: w is 2 in the key and must come out
    // as exactly 1.
    t = sample(curves, -1);
    expectTransform(t, identity(), 0);
    t = sample(curves, 1);
    EXPECT_NEAR(t.q[2], std::sin(a / 2), 1e-7f);
}

TEST_F(AnimSamplingTest, TheLaterOfTwoTracksOnOneJointStandsAndOtherJointsKeepTheirTransforms) {
    const AnimHandle skeleton = this->skeleton({-1, 0, 0});
    const AnimTransform kept = transformOf({7, 7, 7}, {0, 0, 0, 1}, {2, 2, 2});
    const AnimHandle pose = this->pose(skeleton, {kept, kept, kept});
    // Two tracks drive joint 1, with x values 1 and 2, and the second stands. Its scale turns from
    // 2 to 1 because a track replaces the whole transform, not only the channels with keys.
    const AnimHandle clip = this->clip({1, 1, 9}, {{{0, {key(0, 1)}}}, {{0, {key(0, 2)}}}, {{0, {key(0, 3)}}}});
    EXPECT_EQ(api_->animSampleClip(context_, clip, 0, pose), 0);
    const AnimTransform* t = map(pose);
    expectTransform(t[0], kept, 0);
    expectTransform(t[1], transformOf({2, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}), 0);
    // The track naming joint 9 of a three-joint pose is left out.
    expectTransform(t[2], kept, 0);
}

TEST_F(AnimSamplingTest, AClipKeepsItsOwnCopyOfTheKeys) {
    std::vector<AnimKey> keys = {key(0, 1), key(1, 3)};
    AnimTrackDesc track{};
    track.channels[0] = {2, keys.data(), ANIM_INTERP_LINEAR};
    const uint32_t joint = 0;
    const AnimClipDesc desc{42, 1, &joint, &track, nullptr};
    AnimHandle clip = 0;
    ASSERT_EQ(api_->animCreateClip(context_, &desc, &clip), 0);
    // Changes and then releases the source keys. A clip that still pointed at them could not be
    // relied on to give 2, the midpoint of 1 and 3.
    keys[1].value = 100;
    keys.clear();
    keys.shrink_to_fit();
    const AnimHandle pose = this->pose(skeleton({-1}));
    EXPECT_EQ(api_->animSampleClip(context_, clip, 0.5f, pose), 0);
    EXPECT_FLOAT_EQ(map(pose)[0].t[0], 2);
}

class AnimRootMotionTest : public AnimTest {
protected:
    AnimTransform motion(AnimHandle clip, float from, float to) {
        AnimTransform out{};
        EXPECT_EQ(api_->animRootMotion(context_, clip, from, to, &out), 0);
        return out;
    }
};

TEST_F(AnimRootMotionTest, MotionIsTheDifferenceAndWrapsOverTheEnd) {
    // x from 0 to 10 and scale x from 1 to 3 over [0, 2]; rotation from 0 to 90 degrees over [1, 3].
    const auto q90 = aboutZ(kPi / 2);
    // The clip's range spans all channels, from 0 to 3, although x and the scale end at 2 and the
    // rotation starts at 1. Outside its own keys each curve holds its end value.
    const std::vector<Curve> root = {
        {0, {key(0, 0), key(2, 10)}}, {7, {key(0, 1), key(2, 3)}},      {3, {key(1, 0), key(3, 0)}, ANIM_INTERP_SLERP},
        {4, {key(1, 0), key(3, 0)}},  {5, {key(1, 0), key(3, q90[2])}}, {6, {key(1, 1), key(3, q90[3])}}};
    // A clip may have a root track and no joints.
    const AnimHandle clip = this->clip({}, {}, &root);
    struct Case {
        float from, to;
        AnimTransform expected;
    };
    // First row: x goes from 2.5 to 7.5, the scale from 1.5 to 2.5, taken as a ratio, and the
    // rotation reaches a quarter of 90 degrees. In the last row time 4 lies past the end and is
    // clamped, not wrapped: x and scale no longer change, and the rotation covers its second 45
    // degrees.
    const Case cases[] = {
        {0.5f, 1.5f, transformOf({5, 0, 0}, aboutZ(kPi / 8), {2.5f / 1.5f, 1, 1})},
        // equal times: one whole pass from startTime 0 to endTime 3
        {1, 1, transformOf({10, 0, 0}, q90, {3, 1, 1})},
        // (end - from) + (to - start): 10 - 7.5 + 2.5; scale 3 / 2.5 x 1.5
        {1.5f, 0.5f, transformOf({5, 0, 0}, aboutZ(kPi / 2 - kPi / 8), {1.8f, 1, 1})},
        {2, 4, transformOf({0, 0, 0}, aboutZ(kPi / 4), {1, 1, 1})},
    };
    for (const Case& c : cases) {
        // The comparison reports only the component that differs, so the trace adds the two times.
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        expectTransform(motion(clip, c.from, c.to), c.expected);
    }
}

TEST_F(AnimRootMotionTest, AClipWithoutARootTrackMovesByTheIdentity) {
    // Joint 0 does move from 0 to 5, which must not count as root motion, either straight or
    // wrapped over the end.
    const AnimHandle clip = this->clip({0}, {{{0, {key(0, 0), key(1, 5)}}}});
    expectTransform(motion(clip, 0, 1), identity(), 0);
    expectTransform(motion(clip, 1, 0), identity(), 0);
}

}  // namespace
}  // namespace anim
