#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Bright pass at quarter size: each pixel averages the 4 x 4 scene texels it covers, each
// clamped at 6 and taken above a threshold of 0.94.
#include "globals.glsl"

layout(set = 0, binding = 4) uniform texture2D sceneColour;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 result;

void main() {
    ivec2 size = textureSize(sceneColour, 0);
    ivec2 origin = ivec2(gl_FragCoord.xy) * 4;
    vec3 sum = vec3(0.0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            ivec2 t = min(origin + ivec2(x, y), size - 1);
            vec3 c = min(texelFetch(sceneColour, t, 0).rgb, vec3(6.0));
            sum += max(c - 0.94, vec3(0.0));
        }
    result = vec4(sum / 16.0, 1.0);
}
