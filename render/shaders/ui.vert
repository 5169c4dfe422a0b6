#version 450
// The UI mesh in framebuffer pixels (origin top left, y down) onto the whole target; the clip
// rectangle rides in the position's third and the normal's three floats.

layout(set = 0, binding = 0) uniform Globals {
    mat4 vp;
    mat4 sunVP;
    mat4 invVP;
    vec4 eyeTime;
    vec4 sunFog;
    vec4 sunExposure;
    vec4 viewport;
} globals;

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texcoord;
layout(location = 3) in vec4 colour;

layout(location = 0) out vec2 outTexcoord;
layout(location = 1) out vec4 outTint;
layout(location = 2) flat out vec4 outClip;

void main() {
    gl_Position = vec4(position.x * globals.viewport.x * 2.0 - 1.0, position.y * globals.viewport.y * 2.0 - 1.0,
                       0.0, 1.0);
    outTexcoord = texcoord;
    outTint = colour;
    outClip = vec4(position.z, normal.x, normal.y, normal.z);
}
