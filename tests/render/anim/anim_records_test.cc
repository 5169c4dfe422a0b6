/*
 * Checks the records behind the handles: how skeletons, poses and clips are numbered, what they
 * store, how long they live and what happens when a call gets input it cannot use. Operations
 * return 0 even when they refuse to act, so the tests read the result from untouched transforms,
 * zero handles and null pointers. Some tests look straight into the context to see stored names
 * and live counts. The exact handle values depend on the order in which a test creates its
 * records.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/anim/anim_context.h"
#include "tests/render/anim/anim_fixture.h"

namespace anim {
namespace {

using AnimRecordsTest = AnimTest;

TEST_F(AnimRecordsTest, HandlesAreZeroExtendedAndOnlyTheirLowBitsAreRead) {
    const AnimHandle s = skeleton({-1, 0});
    // The values in this file read as a generation in the low byte, starting at 1, and the slot
    // above it: 0x001 is slot 0, 0x101 is slot 1. A first handle is therefore never 0, the value
    // left for "no record".
    EXPECT_EQ(s, 0x001u);
    EXPECT_EQ(skeleton({-1}), 0x101u);
    const AnimHandle p = pose(s);
    // Poses are numbered apart from skeletons, so the same value can name one of each, and a
    // handle means nothing without its kind.
    EXPECT_EQ(p, 0x001u);
    AnimTransform* transforms = map(p);
    ASSERT_NE(transforms, nullptr);
    EXPECT_EQ(map(p | 0xFFFFFFFF00000000ull), transforms);
}

TEST_F(AnimRecordsTest, APoseStartsAsZeroBytesOrAsItsInitialTransforms) {
    const AnimHandle s = skeleton({-1, 0, 1});
    // Without initial transforms even the rotation is zero, not the identity.
    const AnimTransform* blank = map(pose(s));
    for (int j = 0; j < 3; ++j) expectTransform(blank[j], transformOf({0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0}), 0);
    const std::vector<AnimTransform> initial = {identity(), transformOf({1, 2, 3}, {0, 1, 0, 0}, {4, 5, 6}),
                                                identity()};
    const AnimTransform* given = map(pose(s, initial));
    for (int j = 0; j < 3; ++j) expectTransform(given[j], initial[j], 0);
}

TEST_F(AnimRecordsTest, NamesAreCopiedIntoOneZeroSeparatedBlock) {
    const int32_t parents[] = {-1, 0, 0};
    const char* names[] = {"hip", "", "spine"};
    const AnimSkeletonDesc desc{3, parents, names};
    AnimHandle h = 0;
    ASSERT_EQ(api_->animCreateSkeleton(context_, &desc, &h), 0);
    const Skeleton* s = context_->skeleton(h);
    ASSERT_NE(s, nullptr);
    // "hip" and its NUL take four bytes and the empty name takes one, which puts "spine" at 5. The
    // 11 bytes compared next include the final NUL.
    EXPECT_EQ(std::vector<uint32_t>(s->nameOffsets, s->nameOffsets + 3), (std::vector<uint32_t>{0, 4, 5}));
    EXPECT_EQ(std::memcmp(s->names, "hip\0\0spine", 11), 0);
    EXPECT_EQ(skeleton({-1}), 0x101u);
    // A skeleton created without names has no block at all.
    EXPECT_EQ(context_->skeleton(0x101)->names, nullptr);
}

TEST_F(AnimRecordsTest, DestroyedRecordsAreNoLongerFoundAndTheirPosesOutliveSkeletons) {
    const AnimHandle s = skeleton({-1});
    const AnimHandle p = pose(s, {identity()});
    // A single key gives the value 5 on translation x at any time.
    const AnimHandle c = clip({0}, {{{0, {AnimKey{0, 5, 0, 0, 0, 0}}}}});
    EXPECT_EQ(api_->animDestroySkeleton(context_, s), 0);
    // Destroying the same handle twice returns 0 both times.
    EXPECT_EQ(api_->animDestroySkeleton(context_, s), 0);
    // The pose keeps its transforms; sampling into it still works without the skeleton.
    EXPECT_EQ(api_->animSampleClip(context_, c, 0, p), 0);
    EXPECT_FLOAT_EQ(map(p)[0].t[0], 5);
    EXPECT_EQ(api_->animDestroyClip(context_, c), 0);
    EXPECT_EQ(api_->animDestroyPose(context_, p), 0);
    EXPECT_EQ(map(p), nullptr);
    // A new pose reuses the slot with a new generation.
    const AnimHandle again = pose(skeleton({-1}));
    // Slot 0 is free again and comes back with generation 2, so the old handle 0x001 cannot reach
    // the new pose.
    EXPECT_EQ(again, 0x002u);
    // The clip is gone, so sampling it leaves the new pose as zero bytes.
    EXPECT_EQ(api_->animSampleClip(context_, c, 0, again), 0);
    expectTransform(map(again)[0], transformOf({0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0}), 0);
}

// Input outside the caller's rules changes nothing and reads nothing out of bounds.
TEST_F(AnimRecordsTest, OperationsOnBrokenInputDoNothing) {
    const AnimHandle three = skeleton({-1, 0, 1});
    const AnimHandle one = skeleton({-1});
    // Joint 0 names joint 1 as its parent. Creating such a skeleton succeeds, and only the space
    // conversions below refuse it.
    const AnimHandle childFirst = skeleton({1, -1});
    // Differs from the identity held by the big pose, so a wrong copy between the two would show.
    const AnimTransform marker = transformOf({7, 7, 7}, {0, 0, 0, 1}, {7, 7, 7});
    const AnimHandle big = pose(three, {identity(), identity(), identity()});
    const AnimHandle small = pose(one, {marker});
    const AnimHandle unordered = pose(childFirst, {marker, marker});
    const AnimHandle gone = pose(one);
    EXPECT_EQ(api_->animDestroyPose(context_, gone), 0);
    // The live pose comes first, so a blend that checked only its first input would miss the
    // destroyed one.
    const AnimHandle handles[] = {big, gone};
    const float weights[] = {1, 1};
    struct Case {
        const char* name;
        // The lambdas capture nothing and can therefore convert to this plain function pointer.
        // Every case receives the same arguments, uses those it needs and leaves the others
        // unnamed.
        AnimResult (*run)(const AnimTable*, AnimContext*, AnimHandle big, AnimHandle small, AnimHandle gone,
                          const AnimHandle* handles, const float* weights);
    };
    const Case cases[] = {
        {"copy into a shorter pose",
         [](auto* t, auto* c, auto b, auto s, auto, auto*, auto*) { return t->animCopyPose(c, b, s); }},
        {"compose with a shorter input",
         [](auto* t, auto* c, auto b, auto s, auto, auto*, auto*) { return t->animComposePoses(c, b, s, b); }},
        {"invert into a destroyed pose",
         [](auto* t, auto* c, auto b, auto, auto g, auto*, auto*) { return t->animInvertPose(c, b, g); }},
        {"subtract from a destroyed pose",
         [](auto* t, auto* c, auto, auto s, auto g, auto*, auto*) { return t->animSubtractPoses(c, s, g, s); }},
        {"blend of a destroyed pose",
         [](auto* t, auto* c, auto, auto s, auto, auto* h, auto* w) { return t->animBlendPoses(c, 2, h, w, s); }},
        {"blend without arrays", [](auto* t, auto* c, auto, auto s, auto, auto*,
                                    auto*) { return t->animBlendPoses(c, 2, nullptr, nullptr, s); }},
        {"layer onto a destroyed base",
         [](auto* t, auto* c, auto, auto s, auto g, auto* h, auto* w) { return t->animAddPoses(c, g, 1, h, w, s); }},
        {"model space of a shorter output",
         [](auto* t, auto* c, auto b, auto s, auto, auto*, auto*) { return t->animLocalToModel(c, b, s); }},
        {"local space of a shorter output",
         [](auto* t, auto* c, auto b, auto s, auto, auto*, auto*) { return t->animModelToLocal(c, b, s); }},
        {"destroy a destroyed pose",
         [](auto* t, auto* c, auto, auto, auto g, auto*, auto*) { return t->animDestroyPose(c, g); }},
        {"root motion of no clip",
         [](auto* t, auto* c, auto, auto, auto, auto*, auto*) { return t->animRootMotion(c, 0, 0, 1, nullptr); }},
        {"sample no clip",
         [](auto* t, auto* c, auto, auto s, auto, auto*, auto*) { return t->animSampleClip(c, 5, 0, s); }},
    };
    // Both poses are checked after each case, as either may have been the output, and they must
    // still hold their first values when the next case runs.
    for (const Case& c : cases) {
        EXPECT_EQ(c.run(api_, context_, big, small, gone, handles, weights), 0) << c.name;
        expectTransform(map(small)[0], marker, 0);
        for (int j = 0; j < 3; ++j) expectTransform(map(big)[j], identity(), 0);
    }
    // A skeleton whose parent follows its child is not converted, in either direction.
    EXPECT_EQ(api_->animLocalToModel(context_, unordered, unordered), 0);
    EXPECT_EQ(api_->animModelToLocal(context_, unordered, unordered), 0);
    expectTransform(map(unordered)[1], marker, 0);

    // The handle is set to 77 before each refused creation to show that the call writes 0 into it.
    // As the return value is 0 as well, the zero handle is the caller's only sign of failure.
    AnimHandle out = 77;
    // Only three skeletons were created in this context, and none has this handle.
    const AnimPoseDesc poseOfNothing{0x4242, 0, nullptr};
    EXPECT_EQ(api_->animCreatePose(context_, &poseOfNothing, &out), 0);
    EXPECT_EQ(out, 0u);
    out = 77;
    const AnimSkeletonDesc noParents{3, nullptr, nullptr};
    EXPECT_EQ(api_->animCreateSkeleton(context_, &noParents, &out), 0);
    EXPECT_EQ(out, 0u);
    out = 77;
    const AnimClipDesc noTracks{0, 2, nullptr, nullptr, nullptr};
    EXPECT_EQ(api_->animCreateClip(context_, &noTracks, &out), 0);
    EXPECT_EQ(out, 0u);
    AnimTransform unused{};
    // Starts as a valid pointer, so the null found afterwards must come from the call.
    AnimTransform* mapped = &unused;
    EXPECT_EQ(api_->animMapPose(context_, gone, &mapped), 0);
    EXPECT_EQ(mapped, nullptr);
}

// Uses no fixture, because the test destroys its context itself and AnimTest would destroy it a
// second time.
TEST(AnimContextTest, DestroyingTheContextFreesEveryRecordLeftAlive) {
    AnimContext* context = nullptr;
    ASSERT_EQ(animCreateContext(&context), 0);
    const AnimTable* api = animGetTable();
    const int32_t parents[] = {-1, 0};
    const AnimSkeletonDesc desc{2, parents, nullptr};
    AnimKey keys[] = {{0, 1, 0, 0, 0, 0}};
    AnimTrackDesc track{};
    track.channels[2] = {1, keys, ANIM_INTERP_STEP};
    const uint32_t joints[] = {1};
    // One description serves as both the joint's track and the root track.
    const AnimClipDesc clipDesc{0, 1, joints, &track, &track};
    for (int i = 0; i < 40; ++i) {
        AnimHandle s = 0, p = 0, c = 0;
        api->animCreateSkeleton(context, &desc, &s);
        const AnimPoseDesc poseDesc{s, 0, nullptr};
        api->animCreatePose(context, &poseDesc, &p);
        api->animCreateClip(context, &clipDesc, &c);
        EXPECT_NE(c, 0u);
    }
    // All 40 clips are still alive here, which leaves their release to the destruction of the
    // context.
    EXPECT_EQ(context->clips.liveCount(), 40u);
    EXPECT_EQ(api->animDestroy(context), 0);
}

}  // namespace
}  // namespace anim
