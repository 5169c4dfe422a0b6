// The animation library's clip operations: sampling a clip into a pose and measuring root motion.
#pragma once

#include "render/anim/anim.h"

namespace anim {

AnimResult sampleClip(AnimContext* context, AnimHandle clip, float time, AnimHandle pose);
AnimResult rootMotion(AnimContext* context, AnimHandle clip, float from, float to, AnimTransform* out);

}  // namespace anim
