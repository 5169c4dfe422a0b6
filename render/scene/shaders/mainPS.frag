#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Scene surfaces: sun with shadow, local lights of the grid, hemisphere ambient, glow and fog,
// in linear HDR colour. Blended surfaces (alpha mode 2) keep their alpha.
#include "globals.glsl"
#include "lighting.glsl"
#include "sky.glsl"
#include "surface.glsl"

layout(location = 0) out vec4 result;

vec3 localSum(vec3 n, vec3 v, vec3 albedo) {
    return localLights(gl_FragCoord.xy, world, n, v, albedo, params.x, params.y);
}

#include "shade.glsl"

void main() {
    result = shadeSurface(surfaceColour(), globals.eyeTime.xyz, globals.forward.w > 0.5, globals.forward.xyz);
}
