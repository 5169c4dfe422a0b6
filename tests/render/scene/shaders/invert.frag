#version 450
#extension GL_EXT_samplerless_texture_functions : require
// An effect step: the first input with its colour turned over.
layout(set = 0, binding = 15) uniform texture2D first;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 result;

void main() {
    vec3 c = texelFetch(first, ivec2(uv * vec2(textureSize(first, 0))), 0).rgb;
    result = vec4(1.0 - clamp(c, 0.0, 1.0), 1.0);
}
