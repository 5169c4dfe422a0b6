#version 450
#extension GL_GOOGLE_include_directive : require
// An effect's surface: the parameter block's first value, unlit.
#include "globals.glsl"
#include "surface.glsl"

layout(set = 0, binding = 14) uniform EffectParameters {
    vec4 values[1024];
} effect;

layout(location = 0) out vec4 result;

void main() {
    surfaceColour();
    result = effect.values[0];
}
