// The frame's local lights as the CPU prepared them (binding 9).
struct Light {
    vec4 positionRadius;
    vec4 rgbPower;
    // Unit direction, outer cone cosine.
    vec4 directionOuter;
    // The centre's right, up and forward view coordinates, 1 / cone width (0 for a point light).
    vec4 centerInvWidth;
};
layout(std430, set = 0, binding = 9) readonly buffer Lights {
    Light lights[];
} lightList;
