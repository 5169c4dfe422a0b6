#version 450
#extension GL_GOOGLE_include_directive : require
// Collider volumes: unit box faces scaled and placed by the instance transform, tinted.
#include "globals.glsl"

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texcoord;
layout(location = 3) in vec4 colour;
layout(location = 4) in vec4 c0;
layout(location = 5) in vec4 c1;
layout(location = 6) in vec4 c2;
layout(location = 7) in vec4 c3;
layout(location = 8) in vec4 tint;
layout(location = 9) in vec4 glow;
layout(location = 10) in vec4 params;

layout(location = 0) out vec2 outTexcoord;
layout(location = 1) out vec4 outTint;

void main() {
    outTexcoord = texcoord;
    outTint = tint * colour;
    gl_Position = globals.vp * (mat4(c0, c1, c2, c3) * vec4(position, 1.0));
}
