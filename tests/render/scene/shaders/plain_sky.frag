#version 450
// An effect's sky: the parameter block's second value everywhere.
layout(set = 0, binding = 14) uniform EffectParameters {
    vec4 values[1024];
} effect;

layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 result;

void main() { result = effect.values[1]; }
