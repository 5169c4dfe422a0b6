// The skeletal animation library's flat interface: records, descriptions and the table of 19 operations.
#pragma once

#include <cstdint>

using AnimResult = int32_t;
// The low 32 bits hold a pool handle; only they are read.
using AnimHandle = uint64_t;

struct AnimContext;

// Maps p to t + rot(q, s ⊙ p).
struct AnimTransform {
    float t[3];
    float q[4];
    float s[3];
};
static_assert(sizeof(AnimTransform) == 40);

struct AnimKey {
    float time;
    float value;
    float reservedIn;  // kept for the caller; no operation reads it
    float inSlope;
    float reservedOut;  // kept for the caller; no operation reads it
    float outSlope;
};
static_assert(sizeof(AnimKey) == 24);

enum AnimInterpolation : uint32_t {
    ANIM_INTERP_LINEAR = 0,
    ANIM_INTERP_STEP = 1,
    ANIM_INTERP_CUBIC = 2,
    ANIM_INTERP_SLERP = 3,
};

struct AnimChannel {
    uint32_t keyCount;
    const AnimKey* keys;  // ascending time
    uint32_t interpolation;
};

// Channels in the order of AnimTransform's floats.
constexpr uint32_t kAnimChannels = 10;

struct AnimTrackDesc {
    AnimChannel channels[kAnimChannels];
};

struct AnimSkeletonDesc {
    uint32_t jointCount;
    const int32_t* parents;    // -1 marks a root; a parent precedes its children
    const char* const* names;  // jointCount zero-terminated names, or null
};

struct AnimPoseDesc {
    AnimHandle skeleton;
    uint64_t userData;             // not read
    const AnimTransform* initial;  // the skeleton's joint count of transforms, or null for zero bytes
};

struct AnimClipDesc {
    uint64_t userData;  // kept in the clip, not read
    uint32_t trackCount;
    const uint32_t* jointIndex;
    const AnimTrackDesc* tracks;
    const AnimTrackDesc* root;  // or null
};

// Every operation returns 0.
struct AnimTable {
    AnimResult (*animCreateSkeleton)(AnimContext*, const AnimSkeletonDesc*, AnimHandle* out);
    AnimResult (*animCreatePose)(AnimContext*, const AnimPoseDesc*, AnimHandle* out);
    AnimResult (*animCreateClip)(AnimContext*, const AnimClipDesc*, AnimHandle* out);
    AnimResult (*animDestroySkeleton)(AnimContext*, AnimHandle skeleton);
    AnimResult (*animDestroyPose)(AnimContext*, AnimHandle pose);
    AnimResult (*animDestroyClip)(AnimContext*, AnimHandle clip);
    AnimResult (*animDestroy)(AnimContext*);
    AnimResult (*animCopyPose)(AnimContext*, AnimHandle source, AnimHandle destination);
    AnimResult (*animComposePoses)(AnimContext*, AnimHandle a, AnimHandle b, AnimHandle output);
    AnimResult (*animInvertPose)(AnimContext*, AnimHandle source, AnimHandle destination);
    AnimResult (*animMapPose)(AnimContext*, AnimHandle pose, AnimTransform** out);
    AnimResult (*animUnmapPose)(AnimContext*, AnimHandle pose);
    AnimResult (*animRootMotion)(AnimContext*, AnimHandle clip, float from, float to, AnimTransform* out);
    AnimResult (*animSampleClip)(AnimContext*, AnimHandle clip, float time, AnimHandle pose);
    AnimResult (*animBlendPoses)(AnimContext*, uint32_t count, const AnimHandle* poses, const float* weights,
                                 AnimHandle output);
    AnimResult (*animSubtractPoses)(AnimContext*, AnimHandle a, AnimHandle b, AnimHandle output);
    AnimResult (*animAddPoses)(AnimContext*, AnimHandle base, uint32_t count, const AnimHandle* poses,
                               const float* weights, AnimHandle output);
    AnimResult (*animLocalToModel)(AnimContext*, AnimHandle local, AnimHandle output);
    AnimResult (*animModelToLocal)(AnimContext*, AnimHandle model, AnimHandle output);
};

const AnimTable* animGetTable();
// A context with empty pools; animDestroy ends it. Writes null when memory runs out.
AnimResult animCreateContext(AnimContext** out);
