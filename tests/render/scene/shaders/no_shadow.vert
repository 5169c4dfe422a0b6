#version 450
// An effect's shadow stage: every vertex behind the sun, so the draw casts no shadow.
layout(location = 0) in vec3 position;

void main() { gl_Position = vec4(position * 0.0, 1.0) + vec4(0.0, 0.0, 2.0, 0.0); }
