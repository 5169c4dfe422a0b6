#version 450
layout(set = 0, binding = 3) uniform Colour { vec4 colour; };
layout(location = 0) in vec4 vertexColour;
layout(location = 0) out vec4 target;
void main() { target = colour; }
