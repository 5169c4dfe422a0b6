#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The scene's HDR colour to display colour: 12-tap depth occlusion along a 2.39996-radian
// spiral, bloom x 0.55, exposure, vignette 1 - 0.15 r^2, a filmic curve, gamma 1 / 2.2 and a
// dither of 1/255.
#include "globals.glsl"

layout(set = 0, binding = 2) uniform sampler linearSampler;
layout(set = 0, binding = 4) uniform texture2D sceneColour;
layout(set = 0, binding = 5) uniform texture2D sceneDepth;
layout(set = 0, binding = 8) uniform texture2D bloom;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 result;

// Distance along the view direction of a stored depth.
float viewDepth(float d) {
    float near = globals.projection.x, far = globals.projection.y;
    if (globals.projection.w > 0.0) return near + d * (far - near);
    return near * far / (far - d * (far - near));
}

float depthAt(ivec2 t, ivec2 size) {
    return texelFetch(sceneDepth, clamp(t, ivec2(0), size - 1), 0).r;
}

float occlusion(ivec2 centre, ivec2 size) {
    float d = depthAt(centre, size);
    if (d >= 1.0) return 1.0;
    float depth = viewDepth(d);
    float radius = max(float(size.y) * 0.02, 2.0);
    float occluded = 0.0;
    for (int i = 0; i < 12; ++i) {
        float angle = float(i) * 2.39996;
        float r = radius * (float(i) + 0.5) / 12.0;
        ivec2 t = centre + ivec2(round(vec2(cos(angle), sin(angle)) * r));
        float closer = depth - viewDepth(depthAt(t, size));
        occluded += smoothstep(0.02, 0.3, closer) * (1.0 - smoothstep(1.0, 2.0, closer));
    }
    return 1.0 - 0.5 * occluded / 12.0;
}

vec3 filmic(vec3 x) { return clamp(x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }

void main() {
    ivec2 size = textureSize(sceneColour, 0);
    ivec2 texel = min(ivec2(uv * vec2(size)), size - 1);
    vec3 colour = texelFetch(sceneColour, texel, 0).rgb * occlusion(texel, size);
    vec2 half_ = 0.5 * globals.resolution.zw;
    colour += texture(sampler2D(bloom, linearSampler), clamp(uv, half_, 1.0 - half_)).rgb * 0.55;
    colour *= globals.sunExposure.w;
    vec2 r = uv * 2.0 - 1.0;
    colour *= 1.0 - 0.15 * dot(r, r);
    colour = pow(filmic(colour), vec3(1.0 / 2.2));
    float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    result = vec4(clamp(colour + (noise - 0.5) / 255.0, 0.0, 1.0), 1.0);
}
