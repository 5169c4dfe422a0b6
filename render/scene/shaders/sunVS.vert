#version 450
#extension GL_GOOGLE_include_directive : require
// Depth from the sun: only the position and the instance transform are read.
#include "globals.glsl"

layout(location = 0) in vec3 position;
layout(location = 1) in vec4 c0;
layout(location = 2) in vec4 c1;
layout(location = 3) in vec4 c2;
layout(location = 4) in vec4 c3;

void main() { gl_Position = globals.sunVP * (mat4(c0, c1, c2, c3) * vec4(position, 1.0)); }
