#version 450
#extension GL_GOOGLE_include_directive : require
// Scene surfaces seen from a capture view: the view slot rides in bits 0-1 and 31 of the
// instance's index.
#include "globals.glsl"
#include "instance.glsl"

layout(location = 12) in uint viewIndex;

void main() {
    uint slot = (viewIndex & 3u) | ((viewIndex >> 29u) & 4u);
    gl_Position = globals.captureVP[slot] * emitSurface(objectToWorld(), position, normal);
}
