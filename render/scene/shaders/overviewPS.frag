#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The farthest scene depth of each 4 x 4 block, at quarter size.
layout(set = 0, binding = 5) uniform texture2D sceneDepth;

layout(location = 0) in vec2 uv;
layout(location = 0) out float result;

void main() {
    ivec2 size = textureSize(sceneDepth, 0);
    ivec2 origin = ivec2(gl_FragCoord.xy) * 4;
    float farthest = 0.0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            farthest = max(farthest, texelFetch(sceneDepth, min(origin + ivec2(x, y), size - 1), 0).r);
    result = farthest;
}
