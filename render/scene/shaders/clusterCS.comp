#version 450
#extension GL_GOOGLE_include_directive : require
// The light grid: a cell per screen tile, then one per depth slice; per cell one bit per light
// whose sphere reaches into it, 32 lights a word, and per 8 words a summary word with one bit per
// non-empty word. Work groups of 8 cells x 8 words; groups in y step through the summary words.
#include "globals.glsl"

layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

#include "light_list.glsl"
layout(std430, set = 0, binding = 10) writeonly buffer Masks {
    uint words[];
} lightMasks;

shared uint summary[8];

// Whether a sphere (centre in view coordinates right, up, forward) reaches the side of a plane
// through the eye where right (or up) is at most slope x forward, for sign 1, or at least, for -1.
bool insideEdge(float lateral, float depth, float slope, float sign, float radius) {
    return sign * (slope * depth - lateral) * inversesqrt(1.0 + slope * slope) >= -radius;
}

bool lightReachesCell(uint cell, vec3 c, float radius) {
    uint columns = globals.grid.x, rows = globals.grid.y;
    bool orthographic = globals.forward.w > 0.5;
    float near = globals.extent.z, perUnit = globals.extent.w;
    if (cell >= columns * rows) {
        uint slice = cell - columns * rows;
        float d0 = orthographic ? near + float(slice) / perUnit : near * exp2(float(slice) / perUnit);
        float d1 = orthographic ? near + float(slice + 1u) / perUnit : near * exp2(float(slice + 1u) / perUnit);
        if (slice == 0u) d0 = -3.0e38;
        if (slice + 1u >= globals.layoutInfo.w) d1 = 3.0e38;
        return c.z + radius >= d0 && c.z - radius <= d1;
    }
    vec2 tile = vec2(float(globals.grid.z));
    vec2 scene = globals.resolution.xy;
    uint tx = cell % columns, ty = cell / columns;
    vec2 ndc0 = vec2(tx, ty) * tile / scene * 2.0 - 1.0;
    vec2 ndc1 = min(vec2(tx + 1u, ty + 1u) * tile / scene, vec2(1.0)) * 2.0 - 1.0;
    // Pixel rows grow downwards, view-space up grows upwards.
    vec2 low = vec2(ndc0.x, -ndc1.y) * globals.extent.xy;
    vec2 high = vec2(ndc1.x, -ndc0.y) * globals.extent.xy;
    if (orthographic) return all(greaterThanEqual(c.xy + radius, low)) && all(lessThanEqual(c.xy - radius, high));
    return insideEdge(c.x, c.z, high.x, 1.0, radius) && insideEdge(c.x, c.z, low.x, -1.0, radius) &&
           insideEdge(c.y, c.z, high.y, 1.0, radius) && insideEdge(c.y, c.z, low.y, -1.0, radius);
}

void main() {
    uint groupIndex = gl_WorkGroupID.x + gl_WorkGroupID.z * gl_NumWorkGroups.x;
    uint cell = groupIndex * 8u + gl_LocalInvocationID.x;
    uint word = gl_WorkGroupID.y * 8u + gl_LocalInvocationID.y;
    uint cells = globals.grid.x * globals.grid.y + globals.layoutInfo.w;
    uint words = globals.layoutInfo.x;
    if (gl_LocalInvocationID.y == 0u) summary[gl_LocalInvocationID.x] = 0u;
    barrier();
    uint bits = 0u;
    if (cell < cells && word < words) {
        for (uint k = 0u; k < 32u; ++k) {
            uint index = word * 32u + k;
            if (index >= globals.grid.w) break;
            Light light = lightList.lights[index];
            if (lightReachesCell(cell, light.centerInvWidth.xyz, light.positionRadius.w)) bits |= 1u << k;
        }
        lightMasks.words[cell * globals.layoutInfo.z + word] = bits;
    }
    if (bits != 0u) atomicOr(summary[gl_LocalInvocationID.x], 1u << gl_LocalInvocationID.y);
    barrier();
    if (cell < cells && gl_LocalInvocationID.y == 0u)
        lightMasks.words[cell * globals.layoutInfo.z + words + gl_WorkGroupID.y] = summary[gl_LocalInvocationID.x];
}
