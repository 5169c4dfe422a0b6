#version 450
#extension GL_GOOGLE_include_directive : require
// The light grid: for each cell (tile x depth slice) one bit per light whose sphere meets the
// cell, 32 lights a word, and per 8 words a summary word with one bit per non-empty word.
// Work groups of 8 cells x 8 words; groups in y step through the summary words.
#include "globals.glsl"

layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

struct Light {
    vec4 positionRadius;
    vec4 rgbPower;
    vec4 directionOuter;
    vec4 centerInvWidth;
};
layout(std430, set = 0, binding = 9) readonly buffer Lights {
    Light lights[];
} lightList;
layout(std430, set = 0, binding = 10) writeonly buffer Masks {
    uint words[];
} lightMasks;

shared uint summary[8];

// The view-space bounds of a cell (right, up, forward), as low and high corners.
void cellBounds(uint cell, out vec3 low, out vec3 high) {
    uint columns = globals.grid.x, rows = globals.grid.y;
    uint tx = cell % columns, ty = (cell / columns) % rows, slice = cell / (columns * rows);
    vec2 tile = vec2(float(globals.grid.z));
    vec2 scene = globals.resolution.xy;
    vec2 ndc0 = vec2(tx, ty) * tile / scene * 2.0 - 1.0;
    vec2 ndc1 = min(vec2(tx + 1u, ty + 1u) * tile / scene, vec2(1.0)) * 2.0 - 1.0;
    float near = globals.extent.z, perUnit = globals.extent.w;
    bool orthographic = globals.forward.w > 0.5;
    float d0 = orthographic ? near + float(slice) / perUnit : near * exp2(float(slice) / perUnit);
    float d1 = orthographic ? near + float(slice + 1u) / perUnit : near * exp2(float(slice + 1u) / perUnit);
    if (slice + 1u >= globals.layoutInfo.w) d1 = 3.0e38;
    // Pixel rows grow downwards, view-space up grows upwards.
    vec2 a = vec2(ndc0.x, -ndc1.y) * globals.extent.xy;
    vec2 b = vec2(ndc1.x, -ndc0.y) * globals.extent.xy;
    if (orthographic) {
        low = vec3(a, d0);
        high = vec3(b, d1);
    } else {
        float far = min(d1, 1.0e30);
        low = vec3(min(a * d0, a * far), d0);
        high = vec3(max(b * d0, b * far), d1);
    }
}

void main() {
    uint groupIndex = gl_WorkGroupID.x + gl_WorkGroupID.z * gl_NumWorkGroups.x;
    uint cell = groupIndex * 8u + gl_LocalInvocationID.x;
    uint word = gl_WorkGroupID.y * 8u + gl_LocalInvocationID.y;
    uint cells = globals.grid.x * globals.grid.y * globals.layoutInfo.w;
    uint words = globals.layoutInfo.x;
    if (gl_LocalInvocationID.y == 0u) summary[gl_LocalInvocationID.x] = 0u;
    barrier();
    uint bits = 0u;
    if (cell < cells && word < words) {
        vec3 low, high;
        cellBounds(cell, low, high);
        for (uint k = 0u; k < 32u; ++k) {
            uint index = word * 32u + k;
            if (index >= globals.grid.w) break;
            Light light = lightList.lights[index];
            vec3 c = light.centerInvWidth.xyz;
            vec3 nearest = clamp(c, low, high);
            vec3 gap = c - nearest;
            if (dot(gap, gap) <= light.positionRadius.w * light.positionRadius.w) bits |= 1u << k;
        }
        lightMasks.words[cell * globals.layoutInfo.z + word] = bits;
    }
    if (bits != 0u) atomicOr(summary[gl_LocalInvocationID.x], 1u << gl_LocalInvocationID.y);
    barrier();
    if (cell < cells && gl_LocalInvocationID.y == 0u)
        lightMasks.words[cell * globals.layoutInfo.z + words + gl_WorkGroupID.y] = summary[gl_LocalInvocationID.x];
}
