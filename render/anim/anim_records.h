// The animation library's creating and destroying operations.
#pragma once

#include "render/anim/anim.h"

namespace anim {

// The three creators copy the description's arrays, so the caller may free them after the call.
AnimResult createSkeleton(AnimContext* context, const AnimSkeletonDesc* desc, AnimHandle* out);
AnimResult createPose(AnimContext* context, const AnimPoseDesc* desc, AnimHandle* out);
AnimResult createClip(AnimContext* context, const AnimClipDesc* desc, AnimHandle* out);
// Poses of the skeleton live on, but space conversion then does nothing for them.
AnimResult destroySkeleton(AnimContext* context, AnimHandle skeleton);
AnimResult destroyPose(AnimContext* context, AnimHandle pose);
AnimResult destroyClip(AnimContext* context, AnimHandle clip);
AnimResult destroyContext(AnimContext* context);

}  // namespace anim
