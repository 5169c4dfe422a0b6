#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Outlines: pixels outside every silhouette but within the outline width of one take its colour.
#include "globals.glsl"

layout(set = 0, binding = 13) uniform texture2D silhouette;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 result;

void main() {
    ivec2 size = textureSize(silhouette, 0);
    ivec2 centre = min(ivec2(uv * vec2(size)), size - 1);
    if (texelFetch(silhouette, centre, 0).a > 0.0) discard;
    int width = max(int(globals.outline.x), 1);
    for (int y = -width; y <= width; ++y)
        for (int x = -width; x <= width; ++x) {
            if (x * x + y * y > width * width) continue;
            vec4 s = texelFetch(silhouette, clamp(centre + ivec2(x, y), ivec2(0), size - 1), 0);
            if (s.a > 0.0) {
                result = vec4(s.rgb, 1.0);
                return;
            }
        }
    discard;
}
