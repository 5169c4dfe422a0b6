#version 450
#extension GL_GOOGLE_include_directive : require
// Depth of skinned surfaces from the sun.
#include "globals.glsl"
#include "skin.glsl"

layout(location = 0) in vec3 position;
layout(location = 1) in vec4 c0;
layout(location = 2) in vec4 c1;
layout(location = 3) in vec4 c2;
layout(location = 4) in vec4 c3;
layout(location = 5) in uint paletteBase;
layout(location = 6) in uvec4 jointIndex;
layout(location = 7) in vec4 jointWeight;

void main() {
    vec3 p = skinPoint(paletteBase, jointIndex, jointWeight, position);
    gl_Position = globals.sunVP * (mat4(c0, c1, c2, c3) * vec4(p, 1.0));
}
