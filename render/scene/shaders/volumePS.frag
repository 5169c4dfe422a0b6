#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Collider volumes: faint faces with the lines of each face's 2 x 2 grid drawn solid.
layout(location = 0) in vec2 uv;
layout(location = 1) in vec4 tint;
layout(location = 0) out vec4 result;

void main() {
    vec2 cell = fract(uv * 2.0);
    vec2 distance = min(cell, 1.0 - cell) / max(fwidth(uv * 2.0), vec2(0.000001));
    float line = 1.0 - clamp(min(distance.x, distance.y) - 0.5, 0.0, 1.0);
    result = vec4(tint.rgb, tint.a * mix(0.25, 1.0, line));
}
