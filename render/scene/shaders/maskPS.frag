#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The silhouette of an outlined draw, in its outline colour (set 1).
#include "globals.glsl"
#include "surface.glsl"

layout(set = 1, binding = 0) uniform OutlineColour {
    vec4 colour;
} outlineColour;

layout(location = 0) out vec4 result;

void main() {
    surfaceColour();
    result = vec4(outlineColour.colour.rgb, 1.0);
}
