#version 450
#extension GL_GOOGLE_include_directive : require
// One triangle over the whole viewport, with texture coordinates 0..1 across it (v down).
layout(location = 0) out vec2 outUv;

void main() {
    vec2 corner = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2));
    outUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
