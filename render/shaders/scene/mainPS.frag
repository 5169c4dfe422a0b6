#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Scene surfaces: sun with shadow, local lights of the grid, hemisphere ambient, glow and fog,
// in linear HDR colour. Blended surfaces (alpha mode 2) keep their alpha.
#include "globals.glsl"
#include "surface.glsl"
#include "lighting.glsl"
#include "sky.glsl"

layout(location = 0) out vec4 result;

void main() {
    vec4 base = surfaceColour();
    vec3 eye = globals.eyeTime.xyz;
    vec3 v = globals.forward.w > 0.5 ? -globals.forward.xyz : normalize(eye - world);
    vec3 n = normalize(normal);
    if (dot(n, v) < 0.0) n = -n;
    vec3 lit = base.rgb;
    if (glow.w < 0.5) {
        vec3 sun = globals.sunFog.xyz;
        float nDotL = max(dot(n, sun), 0.0);
        float shadow = nDotL > 0.0 ? sunShadow(world, n, nDotL) : 0.0;
        lit = ggx(n, v, sun, base.rgb, params.x, params.y) * globals.sunExposure.rgb * shadow;
        lit += localLights(gl_FragCoord.xy, world, n, v, base.rgb, params.x, params.y);
        float hemisphere = dot(n, globals.worldUp.xyz) * 0.5 + 0.5;
        lit += base.rgb * mix(vec3(0.07, 0.065, 0.06), vec3(0.20, 0.24, 0.30), hemisphere);
    }
    lit += glow.rgb;
    float fog = 1.0 - exp(-globals.sunFog.w * length(world - eye));
    lit = mix(lit, skyColour(-v), fog);
    result = vec4(lit, params.z > 1.5 ? base.a : 1.0);
}
