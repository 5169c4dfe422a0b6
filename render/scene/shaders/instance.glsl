// Vertex stream 0 (48 bytes) and the per-instance record of stream 1 (120 bytes).
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texcoord;
layout(location = 3) in vec4 colour;
layout(location = 4) in vec4 c0;
layout(location = 5) in vec4 c1;
layout(location = 6) in vec4 c2;
layout(location = 7) in vec4 c3;
layout(location = 8) in vec4 tint;
layout(location = 9) in vec4 glow;
layout(location = 10) in vec4 params;
layout(location = 11) in uint layer;

layout(location = 0) out vec3 outWorld;
layout(location = 1) out vec3 outNormal;
layout(location = 2) out vec2 outTexcoord;
layout(location = 3) out vec4 outColour;
layout(location = 4) flat out vec4 outGlow;
layout(location = 5) flat out vec4 outParams;
layout(location = 6) flat out uint outLayer;

mat4 objectToWorld() { return mat4(c0, c1, c2, c3); }

// Writes the varyings of a surface at object position p and normal n; returns the world position.
vec4 emitSurface(mat4 model, vec3 p, vec3 n) {
    vec4 world = model * vec4(p, 1.0);
    outWorld = world.xyz;
    outNormal = normalize(transpose(inverse(mat3(model))) * n);
    outTexcoord = texcoord;
    outColour = colour * tint;
    outGlow = glow;
    outParams = params;
    outLayer = layer;
    return world;
}
