#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The across-blurred image blurred down, giving the bloom image.
#include "blur.glsl"

layout(set = 0, binding = 7) uniform texture2D blurred;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 result;

void main() { result = gaussian(blurred, ivec2(0, 1)); }
