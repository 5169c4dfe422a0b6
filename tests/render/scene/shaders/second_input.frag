#version 450
#extension GL_EXT_samplerless_texture_functions : require
// An effect step: the second input as it is.
layout(set = 0, binding = 16) uniform texture2D second;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 result;

void main() { result = vec4(texelFetch(second, ivec2(uv * vec2(textureSize(second, 0))), 0).rgb, 1.0); }
