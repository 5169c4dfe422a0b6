/*
 * Implements the algebra that poses are built from: a transform applies its scale first, then its
 * rotation, then its translation. The quaternion helpers do the rotation work, and the transform
 * functions combine them with per-component scale arithmetic. Rotations are taken to be of unit
 * length, since the conjugate stands for the inverse and nothing here normalises a result.
 */
#include "render/anim/anim_transform.h"

#include <cmath>

namespace anim {

Quat rotationOf(const AnimTransform& a) { return {a.q[0], a.q[1], a.q[2], a.q[3]}; }

void setRotation(AnimTransform& a, Quat q) {
    a.q[0] = q.x;
    a.q[1] = q.y;
    a.q[2] = q.z;
    a.q[3] = q.w;
}

Quat multiply(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat conjugate(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }

Quat normalise(Quat q) {
    const float sum = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // The negated test also catches NaN, and it keeps the division below away from zero.
    if (!(sum > 0)) return {0, 0, 0, 0};
    const float k = 1 / std::sqrt(sum);
    return {q.x * k, q.y * k, q.z * k, q.w * k};
}

float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

void rotate(Quat q, const float v[3], float out[3]) {
    // Computes q v q* with v as a quaternion whose w is 0. The product is complete before out is
    // written, which is what lets out alias v.
    const Quat r = multiply(multiply(q, {v[0], v[1], v[2], 0}), conjugate(q));
    out[0] = r.x;
    out[1] = r.y;
    out[2] = r.z;
}

// Indices 0 to 2 select t, 3 to 6 select q and 7 to 9 select s; c = 5 gives q[2].
float& component(AnimTransform& a, unsigned c) { return c < 3 ? a.t[c] : c < 7 ? a.q[c - 3] : a.s[c - 7]; }

AnimTransform identityTransform() { return {{0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}}; }

AnimTransform compose(const AnimTransform& a, const AnimTransform& b) {
    AnimTransform r;
    // The child's translation lies in a's space, so a's scale and rotation act on it before a's
    // own translation is added.
    const float scaled[3] = {a.s[0] * b.t[0], a.s[1] * b.t[1], a.s[2] * b.t[2]};
    rotate(rotationOf(a), scaled, r.t);
    for (int i = 0; i < 3; ++i) {
        r.t[i] += a.t[i];
        r.s[i] = a.s[i] * b.s[i];
    }
    setRotation(r, multiply(rotationOf(a), rotationOf(b)));
    return r;
}

AnimTransform inverse(const AnimTransform& a) {
    AnimTransform r;
    const Quat back = conjugate(rotationOf(a));
    // No component of the scale may be 0, here or in the reciprocal below.
    const float divided[3] = {-a.t[0] / a.s[0], -a.t[1] / a.s[1], -a.t[2] / a.s[2]};
    rotate(back, divided, r.t);
    setRotation(r, back);
    for (int i = 0; i < 3; ++i) r.s[i] = 1 / a.s[i];
    return r;
}

AnimTransform difference(const AnimTransform& a, const AnimTransform& b) {
    AnimTransform r;
    for (int k = 0; k < 3; ++k) {
        r.t[k] = a.t[k] - b.t[k];
        r.s[k] = a.s[k] / b.s[k];
    }
    // The conjugate stands on the left, so multiplying b's rotation by this result gives a's
    // rotation again.
    setRotation(r, multiply(conjugate(rotationOf(b)), rotationOf(a)));
    return r;
}

AnimTransform relativeTo(const AnimTransform& parent, const AnimTransform& child) {
    AnimTransform r;
    const Quat back = conjugate(rotationOf(parent));
    float divided[3];
    for (int i = 0; i < 3; ++i) {
        divided[i] = (child.t[i] - parent.t[i]) / parent.s[i];
        r.s[i] = child.s[i] / parent.s[i];
    }
    rotate(back, divided, r.t);
    setRotation(r, multiply(back, rotationOf(child)));
    return r;
}

}  // namespace anim
