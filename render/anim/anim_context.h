// The animation library's records and its context of three handle pools.
#pragma once

#include <cstdint>

#include "render/anim/anim.h"
#include "render/vesk/handle_pool.h"

namespace anim {

struct Skeleton {
    uint32_t jointCount;
    int32_t* parents;
    uint32_t* nameOffsets;  // null without names
    char* names;            // null without names
    // Every parent is -1 or below its joint; space conversion needs it and does nothing otherwise.
    bool parentsPrecedeChildren;
};

struct Pose {
    AnimHandle skeleton;
    AnimTransform* transforms;
    uint32_t jointCount;  // the skeleton's count when the pose was made
};

struct Track {
    AnimChannel channels[kAnimChannels];
    float startTime;
    float endTime;
};

struct Clip {
    uint64_t userData;
    uint32_t trackCount;
    uint32_t* jointIndex;
    Track* tracks;
    Track* root;  // null without a root track
};

}  // namespace anim

struct AnimContext {
    vesk::TypedPool<anim::Skeleton> skeletons;
    vesk::TypedPool<anim::Pose> poses;
    vesk::TypedPool<anim::Clip> clips;

    // Only the low 32 bits of a handle are read.
    anim::Skeleton* skeleton(AnimHandle h) { return skeletons.lookup(static_cast<uint32_t>(h)); }
    anim::Pose* pose(AnimHandle h) { return poses.lookup(static_cast<uint32_t>(h)); }
    anim::Clip* clip(AnimHandle h) { return clips.lookup(static_cast<uint32_t>(h)); }
    // The pose when it is live and holds at least jointCount transforms.
    AnimTransform* transforms(AnimHandle h, uint32_t jointCount) {
        const anim::Pose* p = pose(h);
        return p && p->jointCount >= jointCount ? p->transforms : nullptr;
    }
};
