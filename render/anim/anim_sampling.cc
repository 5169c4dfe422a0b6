/*
 * Evaluates a track at one time, starting from the identity so that channels without keys keep its
 * values. A channel is normally sampled as a separate curve, but four matching rotation channels
 * can be slerped as one quaternion. Times outside the keys give the first or last key's value.
 */
#include "render/anim/anim_sampling.h"

#include <cmath>

namespace anim {

namespace {
// Channel numbers follow AnimTransform's floats: translation 0 to 2, rotation 3 to 6, scale 7 to
// 9.
constexpr unsigned kRotationX = 3;
constexpr unsigned kScaleX = 7;

Quat keyRotation(const AnimChannel* channels, uint32_t k) {
    return normalise(
        {channels[0].keys[k].value, channels[1].keys[k].value, channels[2].keys[k].value, channels[3].keys[k].value});
}
}  // namespace

uint32_t findKey(const AnimChannel& channel, float t) {
    uint32_t lo = 0;
    if (channel.keyCount <= 1) return lo;
    uint32_t hi = channel.keyCount;
    // keys[hi], if there is one, is later than t; keys[lo] is not, unless lo is 0. Times 0, 1, 2
    // with t = 1.5 give index 1.
    while (lo + 1 < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (t >= channel.keys[mid].time)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

float sampleCurve(const AnimChannel& channel, float t) {
    const uint32_t lo = findKey(channel, t);
    const AnimKey& k0 = channel.keys[lo];
    if (k0.time >= t || lo + 1 == channel.keyCount || channel.interpolation == ANIM_INTERP_STEP) return k0.value;
    const AnimKey& k1 = channel.keys[lo + 1];
    // Here k0.time < t < k1.time, so d is above 0 even when some keys share a time.
    const float d = k1.time - k0.time;
    const float u = (t - k0.time) / d;
    const float v = 1 - u;
    // Hermite curve; the slopes are per unit of time, hence the factor d.
    if (channel.interpolation == ANIM_INTERP_CUBIC)
        return (2 * u + 1) * v * v * k0.value + (2 * v + 1) * u * u * k1.value +
               u * v * d * (v * k0.outSlope - u * k1.inSlope);
    return v * k0.value + u * k1.value;
}

// Equal counts let one key index serve the four channels; sampleRotation takes the times from the
// first.
bool slerpsRotation(const Track& track) {
    const AnimChannel* r = track.channels + kRotationX;
    return r[0].keyCount > 0 && r[0].interpolation == ANIM_INTERP_SLERP && r[1].keyCount == r[0].keyCount &&
           r[2].keyCount == r[0].keyCount && r[3].keyCount == r[0].keyCount;
}

Quat sampleRotation(const Track& track, float t) {
    const AnimChannel* r = track.channels + kRotationX;
    const uint32_t lo = findKey(r[0], t);
    const Quat q0 = keyRotation(r, lo);
    if (r[0].keys[lo].time >= t || lo + 1 == r[0].keyCount) return q0;
    Quat q1 = keyRotation(r, lo + 1);
    const float t0 = r[0].keys[lo].time, t1 = r[0].keys[lo + 1].time;
    const float u = (t - t0) / (t1 - t0);
    float d = dot(q0, q1);
    // Negating one end keeps its rotation and makes the blend take the shorter arc.
    if (d < 0) {
        d = -d;
        q1 = {-q1.x, -q1.y, -q1.z, -q1.w};
    }
    // For nearly equal rotations both sine weights below approach 0, so a straight mix is used.
    if (d > 0.9995f)
        return normalise(
            {q0.x + (q1.x - q0.x) * u, q0.y + (q1.y - q0.y) * u, q0.z + (q1.z - q0.z) * u, q0.w + (q1.w - q0.w) * u});
    const float theta = std::acos(d);
    const float a = std::sin((1 - u) * theta), b = std::sin(u * theta);
    // The usual division by sin(theta) is left out, as normalise removes a common factor.
    return normalise({a * q0.x + b * q1.x, a * q0.y + b * q1.y, a * q0.z + b * q1.z, a * q0.w + b * q1.w});
}

AnimTransform sampleTrack(const Track& track, float t) {
    AnimTransform result = identityTransform();
    for (unsigned c = 0; c < kAnimChannels; ++c) {
        if (track.channels[c].keyCount == 0) continue;
        if (c == kRotationX && slerpsRotation(track)) {
            setRotation(result, sampleRotation(track, t));
            // The loop's increment then moves on to the first scale channel.
            c = kScaleX - 1;
            continue;
        }
        component(result, c) = sampleCurve(track.channels[c], t);
    }
    setRotation(result, normalise(rotationOf(result)));
    return result;
}

}  // namespace anim
