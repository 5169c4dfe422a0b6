#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The sky behind the scene along each pixel's view ray.
#include "globals.glsl"
#include "sky.glsl"

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 result;

void main() {
    vec2 ndc = uv * 2.0 - 1.0;
    vec4 near = globals.invVP * vec4(ndc, 0.0, 1.0);
    vec4 far = globals.invVP * vec4(ndc, 1.0, 1.0);
    result = vec4(skyColour(normalize(far.xyz / far.w - near.xyz / near.w)), 1.0);
}
