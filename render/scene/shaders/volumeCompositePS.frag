#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The volume overlay (bound as the draw's texture) over the frame, at the volumes' opacity.
#include "globals.glsl"

layout(set = 0, binding = 1) uniform texture2D volumeColour;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 result;

void main() {
    ivec2 size = textureSize(volumeColour, 0);
    vec4 c = texelFetch(volumeColour, min(ivec2(uv * vec2(size)), size - 1), 0);
    result = vec4(c.rgb, c.a * globals.volumes.x);
}
