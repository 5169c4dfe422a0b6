#version 450
layout(location = 0) in vec4 vertexColour;
layout(location = 0) out vec4 target;
void main() { target = vertexColour; }
