#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Scene surfaces seen from a capture view: lit as by mainPS but from the view's own eye, and by
// every local light of the frame, since the light grid only covers the main view.
#include "globals.glsl"
#include "surface.glsl"
#include "lighting.glsl"
#include "sky.glsl"

// The pass's capture view slot and the number of local lights in the light list (set 1).
layout(set = 1, binding = 0) uniform CaptureView {
    uvec4 slotLights;
} captureView;

layout(location = 0) out vec4 result;

vec3 localSum(vec3 n, vec3 v, vec3 albedo) {
    vec3 sum = vec3(0.0);
    for (uint i = 0u; i < captureView.slotLights.y; ++i)
        sum += localLight(i, world, n, v, albedo, params.x, params.y);
    return sum;
}

#include "shade.glsl"

void main() {
    uint slot = captureView.slotLights.x;
    mat4 m = globals.captureVP[slot];
    // An orthographic view's depth row points along its forward direction.
    vec3 forward = normalize(vec3(m[0][2], m[1][2], m[2][2]));
    vec4 eye = globals.captureEye[slot];
    result = shadeSurface(surfaceColour(), eye.xyz, eye.w > 0.5, forward);
}
