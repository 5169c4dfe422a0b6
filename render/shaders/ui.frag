#version 450
// Clips to a half-open rectangle, then samples the atlas (u >= 0) or draws an anti-aliased disc
// (u < 0, v < 0) or a stroke across its width (u < 0, v >= 0) in the tint.

layout(set = 0, binding = 1) uniform texture2D albedo;
layout(set = 0, binding = 2) uniform sampler linearSampler;

layout(location = 0) in vec2 texcoord;
layout(location = 1) in vec4 tint;
layout(location = 2) flat in vec4 clip;

layout(location = 0) out vec4 result;

void main() {
    vec2 p = gl_FragCoord.xy;
    if (clip.z > clip.x && clip.w > clip.y &&
        (p.x < clip.x || p.x >= clip.z || p.y < clip.y || p.y >= clip.w)) {
        discard;
    }
    if (texcoord.x >= 0.0) {
        result = textureLod(sampler2D(albedo, linearSampler), texcoord, 0.0) * tint;
        return;
    }
    float alpha;
    if (texcoord.y < 0.0) {
        float e = 1.0 / max(abs(dFdx(texcoord.x)), 0.000001);
        alpha = clamp((1.0 - length(texcoord + vec2(2.0))) * e, 0.0, 1.0) * clamp(2.0 * e - 1.0, 0.0, 1.0);
    } else {
        alpha = clamp((1.0 - abs(texcoord.x + 2.0)) * (texcoord.y + 1.0) * 0.5, 0.0, 1.0) *
                clamp(texcoord.y, 0.0, 1.0);
    }
    result = vec4(tint.rgb, tint.a * alpha);
}
