// The varyings of a scene surface, as mainVS, skinVS and captureVS write them.
layout(location = 0) in vec3 world;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texcoord;
layout(location = 3) in vec4 colour;
layout(location = 4) flat in vec4 glow;
layout(location = 5) flat in vec4 params;
layout(location = 6) flat in uint layer;

layout(set = 0, binding = 1) uniform texture2D albedo;
layout(set = 0, binding = 2) uniform sampler linearSampler;

// The surface's colour; cut-out surfaces (alpha mode 1) drop texels below their threshold.
vec4 surfaceColour() {
    vec4 base = texture(sampler2D(albedo, linearSampler), texcoord) * colour;
    if (params.z > 0.5 && params.z < 1.5 && base.a < params.w) discard;
    return base;
}
