// A test context of the animation library, with helpers that build skeletons, poses and clips.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "render/anim/anim.h"

namespace anim {

// The rotation is a quaternion in the order x, y, z, w, so no rotation is {0, 0, 0, 1}.
inline AnimTransform transformOf(std::array<float, 3> t, std::array<float, 4> q, std::array<float, 3> s) {
    return {{t[0], t[1], t[2]}, {q[0], q[1], q[2], q[3]}, {s[0], s[1], s[2]}};
}

inline AnimTransform identity() { return transformOf({0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}); }

// A rotation of the given angle about the z axis.
inline std::array<float, 4> aboutZ(float radians) { return {0, 0, std::sin(radians / 2), std::cos(radians / 2)}; }

// Compares quaternions component by component, so q and -q count as different although they rotate
// alike. Tests that expect a certain sign rely on this. A tolerance of 0 asks for equal values.
inline void expectTransform(const AnimTransform& actual, const AnimTransform& expected, float tolerance = 1e-5f) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(actual.t[k], expected.t[k], tolerance) << "t" << k;
        EXPECT_NEAR(actual.s[k], expected.s[k], tolerance) << "s" << k;
    }
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(actual.q[k], expected.q[k], tolerance) << "q" << k;
}

// The slopes go into the fourth and sixth members, and the third and fifth stay zero. Only cubic
// curves in these tests give slopes.
inline AnimKey key(float time, float value, float inSlope = 0, float outSlope = 0) {
    return {time, value, 0, inSlope, 0, outSlope};
}

// One channel's keys and interpolation, kept alive for a clip description.
struct Curve {
    // Index of the float the curve drives: 0 to 2 are the translation, 3 to 6 the rotation x, y,
    // z, w, and 7 to 9 the scale.
    unsigned channel;
    std::vector<AnimKey> keys;
    uint32_t interpolation = ANIM_INTERP_LINEAR;
};

// Gives each test a context of its own, so handle values start afresh. The helpers never destroy
// what they create, because destroying the context in TearDown frees the remaining records.
class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(animCreateContext(&context_), 0);
        ASSERT_NE(context_, nullptr);
    }
    void TearDown() override { EXPECT_EQ(api_->animDestroy(context_), 0); }

    AnimHandle skeleton(const std::vector<int32_t>& parents) {
        const AnimSkeletonDesc desc{static_cast<uint32_t>(parents.size()), parents.data(), nullptr};
        AnimHandle h = 0;
        // The creating helpers use EXPECT, since a fatal ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_EQ(api_->animCreateSkeleton(context_, &desc, &h), 0);
        return h;
    }

    AnimHandle pose(AnimHandle skeleton, const std::vector<AnimTransform>& initial = {}) {
        // Without initial transforms the pose starts as zero bytes. Otherwise the vector needs one
        // entry per joint, because its length is not passed on.
        const AnimPoseDesc desc{skeleton, 0, initial.empty() ? nullptr : initial.data()};
        AnimHandle h = 0;
        EXPECT_EQ(api_->animCreatePose(context_, &desc, &h), 0);
        return h;
    }

    // The result points into the key vectors of the given curves, which must outlive its use.
    // Channels without a curve keep a key count of zero, and a second curve for the same channel
    // replaces the first.
    static AnimTrackDesc trackOf(const std::vector<Curve>& curves) {
        AnimTrackDesc track{};
        for (const Curve& c : curves)
            track.channels[c.channel] = {static_cast<uint32_t>(c.keys.size()), c.keys.data(), c.interpolation};
        return track;
    }

    // A clip of one track per joint index, each given as its curves.
    AnimHandle clip(const std::vector<uint32_t>& joints, const std::vector<std::vector<Curve>>& tracks,
                    const std::vector<Curve>* root = nullptr) {
        std::vector<AnimTrackDesc> descs;
        for (const auto& curves : tracks) descs.push_back(trackOf(curves));
        // Kept in a local variable because the clip description holds its address until the create
        // call returns.
        const AnimTrackDesc rootDesc = root ? trackOf(*root) : AnimTrackDesc{};
        // Only the number of joints is passed, so tracks must hold at least as many entries.
        const AnimClipDesc desc{0, static_cast<uint32_t>(joints.size()), joints.data(), descs.data(),
                                root ? &rootDesc : nullptr};
        AnimHandle h = 0;
        EXPECT_EQ(api_->animCreateClip(context_, &desc, &h), 0);
        return h;
    }

    // Returns null when the handle names no live pose, so a test that expects this must check
    // before indexing.
    AnimTransform* map(AnimHandle pose) {
        AnimTransform* transforms = nullptr;
        EXPECT_EQ(api_->animMapPose(context_, pose, &transforms), 0);
        return transforms;
    }

    const AnimTable* api_ = animGetTable();
    AnimContext* context_ = nullptr;
};

}  // namespace anim
