#version 450
#extension GL_GOOGLE_include_directive : require
// Skinned scene surfaces: the joint palette poses the vertex before the instance transform.
#include "globals.glsl"
#include "instance.glsl"
#include "skin.glsl"

layout(location = 12) in uint paletteBase;
layout(location = 13) in uvec4 jointIndex;
layout(location = 14) in vec4 jointWeight;

void main() {
    vec3 p = skinPoint(paletteBase, jointIndex, jointWeight, position);
    vec3 n = skinNormal(paletteBase, jointIndex, jointWeight, normal);
    gl_Position = globals.vp * emitSurface(objectToWorld(), p, n);
}
