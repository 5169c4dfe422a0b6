#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// An effect's surface: the first effect input's corner texel, unlit.
#include "globals.glsl"
#include "surface.glsl"

layout(set = 0, binding = 15) uniform texture2D first;

layout(location = 0) out vec4 result;

void main() {
    surfaceColour();
    result = vec4(texelFetch(first, ivec2(0, 0), 0).rgb, 1.0);
}
