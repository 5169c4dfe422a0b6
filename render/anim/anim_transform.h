// Quaternion and transform algebra of the animation library: products, rotation, composition, inverse.
#pragma once

#include "render/anim/anim.h"

namespace anim {

struct Quat {
    float x, y, z, w;
};

Quat rotationOf(const AnimTransform& a);
void setRotation(AnimTransform& a, Quat q);
Quat multiply(Quat a, Quat b);  // the Hamilton product a ⊗ b
Quat conjugate(Quat q);
// Times 1/length, or all zero when the squared length is not above 0.
Quat normalise(Quat q);
float dot(Quat a, Quat b);
// rot(q, v), written into out (which may be v).
void rotate(Quat q, const float v[3], float out[3]);
// Float c of the transform in the order t, q, s.
float& component(AnimTransform& a, unsigned c);

AnimTransform identityTransform();
AnimTransform compose(const AnimTransform& a, const AnimTransform& b);
AnimTransform inverse(const AnimTransform& a);
// a relative to b: the plain translation difference, b's rotation undone, the scale ratio.
AnimTransform difference(const AnimTransform& a, const AnimTransform& b);
// inverse(parent) ∘ child, with the translation divided by the scale before it is rotated back.
AnimTransform relativeTo(const AnimTransform& parent, const AnimTransform& child);

}  // namespace anim
