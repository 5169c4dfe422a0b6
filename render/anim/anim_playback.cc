#include "render/anim/anim_playback.h"

#include "render/anim/anim_context.h"
#include "render/anim/anim_sampling.h"
#include "render/anim/anim_transform.h"

namespace anim {

AnimResult sampleClip(AnimContext* context, AnimHandle clip, float time, AnimHandle pose) {
    if (!context) return 0;
    const Clip* c = context->clip(clip);
    const Pose* p = context->pose(pose);
    if (!c || !p) return 0;
    for (uint32_t i = 0; i < c->trackCount; ++i)
        // A track naming a joint the pose lacks is left out.
        if (c->jointIndex[i] < p->jointCount) p->transforms[c->jointIndex[i]] = sampleTrack(c->tracks[i], time);
    return 0;
}

AnimResult rootMotion(AnimContext* context, AnimHandle clip, float from, float to, AnimTransform* out) {
    if (!context || !out) return 0;
    const Clip* c = context->clip(clip);
    if (!c) return 0;
    if (!c->root) {
        *out = identityTransform();
        return 0;
    }
    const Track& root = *c->root;
    const AnimTransform atTo = sampleTrack(root, to);
    const AnimTransform atFrom = sampleTrack(root, from);
    if (to > from) {
        *out = difference(atTo, atFrom);
        return 0;
    }
    // Wrapped: from up to the end of the root track, then from its start up to to.
    const AnimTransform toEnd = difference(sampleTrack(root, root.endTime), atFrom);
    const AnimTransform fromStart = difference(atTo, sampleTrack(root, root.startTime));
    AnimTransform r;
    for (int k = 0; k < 3; ++k) {
        r.t[k] = toEnd.t[k] + fromStart.t[k];
        r.s[k] = toEnd.s[k] * fromStart.s[k];
    }
    setRotation(r, multiply(rotationOf(fromStart), rotationOf(toEnd)));
    *out = r;
    return 0;
}

}  // namespace anim
