/*
 * Runs joint-by-joint operations on the transform arrays of poses. An operation resolves its
 * handles through the context, takes its joint count from one pose or, for space conversion, from
 * the skeleton, and checks lengths before it writes a transform. When a check fails the poses stay
 * as they were and 0 is still returned. Transforms past the count are left alone.
 */
#include "render/anim/anim_poses.h"

#include <cstring>

#include "render/anim/anim_context.h"
#include "render/anim/anim_transform.h"

namespace anim {

namespace {

// The joint count an operation iterates: that of the live pose, or none.
const Pose* counted(AnimContext* context, AnimHandle pose) { return context ? context->pose(pose) : nullptr; }

// Every listed pose is live and long enough; otherwise the operation does nothing.
bool allPosesHold(AnimContext* context, uint32_t count, const AnimHandle* poses, const float* weights,
                  uint32_t jointCount) {
    if (count > 0 && (!poses || !weights)) return false;
    // A pose of weight 0 may be dead or too short, because blendPoses and addPoses skip the same
    // entries. For the others, this check is what lets those loops use the lookup's result without
    // a null test.
    for (uint32_t i = 0; i < count; ++i)
        if (weights[i] != 0 && !context->transforms(poses[i], jointCount)) return false;
    return true;
}

// out[i] = f(a[i], b[i]) over the joints of the counted pose, when every pose holds that many.
template <class F>
AnimResult perJoint(AnimContext* context, AnimHandle countedPose, AnimHandle a, AnimHandle b, AnimHandle output, F f) {
    const Pose* p = counted(context, countedPose);
    if (!p) return 0;
    const AnimTransform* left = context->transforms(a, p->jointCount);
    const AnimTransform* right = context->transforms(b, p->jointCount);
    AnimTransform* out = context->transforms(output, p->jointCount);
    if (!left || !right || !out) return 0;
    // Joint i reads and writes index i alone, and f returns by value, so the output may be one of
    // the inputs.
    for (uint32_t i = 0; i < p->jointCount; ++i) out[i] = f(left[i], right[i]);
    return 0;
}

// The skeleton's parents when it is live, ordered, and both poses are long enough.
const Skeleton* convertible(AnimContext* context, AnimHandle input, AnimHandle output) {
    const Pose* p = counted(context, input);
    if (!p) return nullptr;
    const Skeleton* s = context->skeleton(p->skeleton);
    if (!s || !s->parentsPrecedeChildren || p->jointCount < s->jointCount) return nullptr;
    // The output is judged by length alone; its own skeleton is not compared.
    return context->transforms(output, s->jointCount) ? s : nullptr;
}

}  // namespace

AnimResult copyPose(AnimContext* context, AnimHandle source, AnimHandle destination) {
    const Pose* p = counted(context, source);
    if (!p) return 0;
    // memmove, since source and destination may be the same pose.
    if (AnimTransform* out = context->transforms(destination, p->jointCount))
        std::memmove(out, p->transforms, sizeof(AnimTransform) * p->jointCount);
    return 0;
}

AnimResult composePoses(AnimContext* context, AnimHandle a, AnimHandle b, AnimHandle output) {
    return perJoint(context, output, a, b, output,
                    [](const AnimTransform& x, const AnimTransform& y) { return compose(x, y); });
}

AnimResult invertPose(AnimContext* context, AnimHandle source, AnimHandle destination) {
    return perJoint(context, source, source, source, destination,
                    [](const AnimTransform& x, const AnimTransform&) { return inverse(x); });
}

AnimResult mapPose(AnimContext* context, AnimHandle pose, AnimTransform** out) {
    if (!out) return 0;
    const Pose* p = counted(context, pose);
    *out = p ? p->transforms : nullptr;
    return 0;
}

AnimResult unmapPose(AnimContext*, AnimHandle) { return 0; }

AnimResult blendPoses(AnimContext* context, uint32_t count, const AnimHandle* poses, const float* weights,
                      AnimHandle output) {
    const Pose* o = counted(context, output);
    if (!o || !allPosesHold(context, count, poses, weights, o->jointCount)) return 0;
    const uint32_t n = o->jointCount;
    AnimTransform* out = o->transforms;
    // The sums start from zero. This comes before an input is read, so a listed pose that is also
    // the output contributes zeros.
    std::memset(out, 0, sizeof(AnimTransform) * n);
    for (uint32_t i = 0; i < count; ++i) {
        const float w = weights[i];
        if (w == 0) continue;
        const AnimTransform* in = context->transforms(poses[i], n);
        for (uint32_t j = 0; j < n; ++j) {
            const AnimTransform& s = in[j];
            AnimTransform& a = out[j];
            // A quaternion and its negative are the same rotation, so the running sum is flipped
            // to the side of the next input before adding. A sum of (0, 0, 0, 0.5) and an input of
            // (0, 0, 0, -1) at weight 0.5 give -0.5 and then -1; unflipped, they would cancel to
            // 0.
            if (dot(rotationOf(s), rotationOf(a)) < 0)
                for (float& q : a.q) q = -q;
            for (int k = 0; k < 4; ++k) a.q[k] += w * s.q[k];
            for (int k = 0; k < 3; ++k) {
                a.t[k] += w * s.t[k];
                a.s[k] += w * s.s[k];
            }
        }
    }
    // Only rotations are brought back to unit length. Translations and scales stay plain weighted
    // sums, so weights adding up to 0.5 halve them.
    for (uint32_t j = 0; j < n; ++j) setRotation(out[j], normalise(rotationOf(out[j])));
    return 0;
}

AnimResult subtractPoses(AnimContext* context, AnimHandle a, AnimHandle b, AnimHandle output) {
    return perJoint(context, a, a, b, output,
                    [](const AnimTransform& x, const AnimTransform& y) { return difference(x, y); });
}

AnimResult addPoses(AnimContext* context, AnimHandle base, uint32_t count, const AnimHandle* poses,
                    const float* weights, AnimHandle output) {
    const Pose* o = counted(context, output);
    if (!o || !allPosesHold(context, count, poses, weights, o->jointCount)) return 0;
    const uint32_t n = o->jointCount;
    const AnimTransform* from = context->transforms(base, n);
    if (!from) return 0;
    AnimTransform* out = o->transforms;
    std::memmove(out, from, sizeof(AnimTransform) * n);
    // Layers apply in list order, each on top of the result so far.
    for (uint32_t i = 0; i < count; ++i) {
        const float w = weights[i];
        if (w == 0) continue;
        const AnimTransform* in = context->transforms(poses[i], n);
        for (uint32_t j = 0; j < n; ++j) {
            const AnimTransform& d = in[j];
            AnimTransform& a = out[j];
            const Quat q = rotationOf(a);
            const Quat layered = multiply(q, rotationOf(d));
            // Moves in a straight line from the current rotation towards the layered one by w;
            // such a mix falls short of unit length, hence normalise.
            setRotation(a, normalise({q.x + w * (layered.x - q.x), q.y + w * (layered.y - q.y),
                                      q.z + w * (layered.z - q.z), q.w + w * (layered.w - q.w)}));
            for (int k = 0; k < 3; ++k) {
                a.t[k] += w * d.t[k];
                // The layer's scale is a factor faded in by w: scale 2, factor 1.5 and weight 0.5
                // give 2 + 0.5 * (3 - 2) = 2.5.
                a.s[k] += w * (a.s[k] * d.s[k] - a.s[k]);
            }
        }
    }
    return 0;
}

AnimResult localToModel(AnimContext* context, AnimHandle local, AnimHandle output) {
    const Skeleton* s = convertible(context, local, output);
    if (!s) return 0;
    const AnimTransform* in = context->pose(local)->transforms;
    AnimTransform* out = context->pose(output)->transforms;
    // Ascending order, because out[p] must already be in model space when a child reads it, and p
    // < i ensures that.
    for (uint32_t i = 0; i < s->jointCount; ++i) {
        const int32_t p = s->parents[i];
        out[i] = p == -1 ? in[i] : compose(out[p], in[i]);
    }
    return 0;
}

AnimResult modelToLocal(AnimContext* context, AnimHandle model, AnimHandle output) {
    const Skeleton* s = convertible(context, model, output);
    if (!s) return 0;
    const AnimTransform* in = context->pose(model)->transforms;
    AnimTransform* out = context->pose(output)->transforms;
    // Descending order is for in-place use: in[p] must still be in model space when its children
    // are converted, so a parent is overwritten after them.
    for (uint32_t i = s->jointCount; i-- > 0;) {
        const int32_t p = s->parents[i];
        out[i] = p == -1 ? in[i] : relativeTo(in[p], in[i]);
    }
    return 0;
}

}  // namespace anim
