#version 450
#extension GL_GOOGLE_include_directive : require
// An effect's capture stage: the surface moved 1.5 units along world x in the capture view.
#include "globals.glsl"
#include "instance.glsl"

layout(location = 12) in uint viewIndex;

void main() {
    uint slot = (viewIndex & 3u) | ((viewIndex >> 29u) & 4u);
    vec4 world = emitSurface(objectToWorld(), position, normal) + vec4(1.5, 0.0, 0.0, 0.0);
    gl_Position = globals.captureVP[slot] * world;
}
