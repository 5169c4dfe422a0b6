#version 450
#extension GL_GOOGLE_include_directive : require
// Skinned scene surfaces seen from a capture view: the view slot rides in bits 0-1 and 31 of the
// instance's index, the joint-palette base in bits 2-30.
#include "globals.glsl"
#include "instance.glsl"
#include "skin.glsl"

layout(location = 12) in uint viewIndex;
layout(location = 13) in uvec4 jointIndex;
layout(location = 14) in vec4 jointWeight;

void main() {
    uint slot = (viewIndex & 3u) | ((viewIndex >> 29u) & 4u);
    uint paletteBase = (viewIndex >> 2u) & 0x1fffffffu;
    vec3 p = skinPoint(paletteBase, jointIndex, jointWeight, position);
    vec3 n = skinNormal(paletteBase, jointIndex, jointWeight, normal);
    gl_Position = globals.captureVP[slot] * emitSurface(objectToWorld(), p, n);
}
