// The animation library's pose operations: copying, composition, blending, layering and space conversion.
#pragma once

#include "render/anim/anim.h"

namespace anim {

// The source sets the joint count; a shorter destination is left unchanged.
AnimResult copyPose(AnimContext* context, AnimHandle source, AnimHandle destination);
AnimResult composePoses(AnimContext* context, AnimHandle a, AnimHandle b, AnimHandle output);
AnimResult invertPose(AnimContext* context, AnimHandle source, AnimHandle destination);
// The pointer is the pose's own array, not a copy, and ends with the pose; null when the handle
// finds none.
AnimResult mapPose(AnimContext* context, AnimHandle pose, AnimTransform** out);
AnimResult unmapPose(AnimContext* context, AnimHandle pose);
// The output's joint count decides how long a pose of nonzero weight must be.
AnimResult blendPoses(AnimContext* context, uint32_t count, const AnimHandle* poses, const float* weights,
                      AnimHandle output);
AnimResult subtractPoses(AnimContext* context, AnimHandle a, AnimHandle b, AnimHandle output);
AnimResult addPoses(AnimContext* context, AnimHandle base, uint32_t count, const AnimHandle* poses,
                    const float* weights, AnimHandle output);
// Both conversions accept the same pose as input and output.
AnimResult localToModel(AnimContext* context, AnimHandle local, AnimHandle output);
AnimResult modelToLocal(AnimContext* context, AnimHandle model, AnimHandle output);

}  // namespace anim
