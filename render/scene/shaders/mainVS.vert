#version 450
#extension GL_GOOGLE_include_directive : require
// Lit scene surfaces: object to world by the instance transform, then to the view.
#include "globals.glsl"
#include "instance.glsl"

void main() { gl_Position = globals.vp * emitSurface(objectToWorld(), position, normal); }
