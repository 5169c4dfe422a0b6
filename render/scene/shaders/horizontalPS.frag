#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The bright image blurred across.
#include "blur.glsl"

layout(set = 0, binding = 6) uniform texture2D bright;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 result;

void main() { result = gaussian(bright, ivec2(1, 0)); }
