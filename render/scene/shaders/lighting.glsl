// Surface lighting: the sun through its 3 x 3 filtered shadow map, GGX, and the clustered point
// and spot lights of the light grid.
const float PI = 3.14159265;

#include "light_list.glsl"
layout(std430, set = 0, binding = 11) readonly buffer Masks {
    uint words[];
} lightMasks;
layout(set = 0, binding = 3) uniform texture2D shadowMap;

float sunShadow(vec3 world, vec3 n, float nDotL) {
    vec4 s = globals.sunVP * vec4(world + n * 0.013, 1.0);
    vec3 c = s.xyz / s.w;
    vec2 uv = c.xy * 0.5 + 0.5;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0 || c.z > 1.0) return 1.0;
    float bias = 0.00025 + 0.00045 * (1.0 - nDotL);
    ivec2 size = textureSize(shadowMap, 0);
    ivec2 centre = ivec2(uv * vec2(size));
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            ivec2 t = clamp(centre + ivec2(x, y), ivec2(0), size - 1);
            float stored = texelFetch(shadowMap, t, 0).r;
            lit += c.z - bias <= stored ? 1.0 : 0.0;
        }
    return lit / 9.0;
}

// Light reflected towards v from unit direction l, per unit of incoming radiance.
vec3 ggx(vec3 n, vec3 v, vec3 l, vec3 albedo, float metalness, float roughness) {
    float nDotL = max(dot(n, l), 0.0);
    if (nDotL <= 0.0) return vec3(0.0);
    float r = clamp(roughness, 0.09, 1.0);
    float a = r * r;
    float a2 = a * a;
    vec3 h = normalize(v + l);
    float nDotV = max(dot(n, v), 0.0001);
    float nDotH = max(dot(n, h), 0.0);
    float vDotH = max(dot(v, h), 0.0);
    float q = nDotH * nDotH * (a2 - 1.0) + 1.0;
    float d = a2 / (PI * q * q);
    float k = (r + 1.0) * (r + 1.0) / 8.0;
    float g = nDotV / (nDotV * (1.0 - k) + k) * nDotL / (nDotL * (1.0 - k) + k);
    vec3 f0 = mix(vec3(0.04), albedo, metalness);
    vec3 f = f0 + (1.0 - f0) * pow(1.0 - vDotH, 5.0);
    vec3 specular = d * g * f / max(4.0 * nDotV * nDotL, 0.0001);
    vec3 diffuse = (1.0 - f) * (1.0 - metalness) * albedo / PI;
    return (diffuse + specular) * nDotL;
}

vec3 localLight(uint index, vec3 world, vec3 n, vec3 v, vec3 albedo, float metalness, float roughness) {
    Light light = lightList.lights[index];
    vec3 toLight = light.positionRadius.xyz - world;
    float d2 = dot(toLight, toLight);
    float r2 = light.positionRadius.w * light.positionRadius.w;
    if (d2 >= r2) return vec3(0.0);
    float edge = 1.0 - d2 / r2;
    float falloff = edge * edge / (0.3 + d2);
    vec3 l = toLight * inversesqrt(max(d2, 0.000001));
    if (light.centerInvWidth.w > 0.0) {
        float cone = clamp((dot(-l, light.directionOuter.xyz) - light.directionOuter.w) * light.centerInvWidth.w,
                           0.0, 1.0);
        falloff *= cone * cone;
    }
    return ggx(n, v, l, albedo, metalness, roughness) * light.rgbPower.rgb * light.rgbPower.w * falloff;
}

// The light grid holds a cell per screen tile, then one per depth slice; a light lights a
// fragment when both its tile's and its slice's bits name it.
uint tileBase(vec2 p) {
    uvec2 tile = min(uvec2(p) / max(globals.grid.z, 1u), globals.grid.xy - 1u);
    return (tile.y * globals.grid.x + tile.x) * globals.layoutInfo.z;
}

uint sliceBase(vec3 world) {
    float depth = dot(world - globals.eyeTime.xyz, globals.forward.xyz);
    float near = globals.extent.z;
    float slice = globals.forward.w > 0.5 ? (depth - near) * globals.extent.w
                                          : log2(max(depth, near) / near) * globals.extent.w;
    uint s = uint(clamp(slice, 0.0, float(globals.layoutInfo.w - 1u)));
    return (globals.grid.x * globals.grid.y + s) * globals.layoutInfo.z;
}

vec3 localLights(vec2 p, vec3 world, vec3 n, vec3 v, vec3 albedo, float metalness, float roughness) {
    vec3 sum = vec3(0.0);
    if (globals.grid.w == 0u) return sum;
    uint tile = tileBase(p);
    uint slice = sliceBase(world);
    uint words = globals.layoutInfo.x;
    for (uint s = 0u; s < globals.layoutInfo.y; ++s) {
        uint summary = lightMasks.words[tile + words + s] & lightMasks.words[slice + words + s];
        while (summary != 0u) {
            int j = findLSB(summary);
            summary &= summary - 1u;
            uint word = s * 8u + uint(j);
            uint bits = lightMasks.words[tile + word] & lightMasks.words[slice + word];
            while (bits != 0u) {
                int k = findLSB(bits);
                bits &= bits - 1u;
                sum += localLight(word * 32u + uint(k), world, n, v, albedo, metalness, roughness);
            }
        }
    }
    return sum;
}
