/*
 * Publishes the animation library's operations as one constant table of function pointers, so
 * callers need only its address.
 */
#include "render/anim/anim_playback.h"
#include "render/anim/anim_poses.h"
#include "render/anim/anim_records.h"

const AnimTable* animGetTable() {
    // Being static, the table outlives the call and has one address. Its initialisers go by
    // position, so their order must match AnimTable's members.
    static constexpr AnimTable kTable{
        anim::createSkeleton, anim::createPose,     anim::createClip,   anim::destroySkeleton, anim::destroyPose,
        anim::destroyClip,    anim::destroyContext, anim::copyPose,     anim::composePoses,    anim::invertPose,
        anim::mapPose,        anim::unmapPose,      anim::rootMotion,   anim::sampleClip,      anim::blendPoses,
        anim::subtractPoses,  anim::addPoses,       anim::localToModel, anim::modelToLocal,
    };
    return &kTable;
}
