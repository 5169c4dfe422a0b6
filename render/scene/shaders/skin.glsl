// The joint palette at binding 12: per joint three rows of the position transform, then three of
// the normal transform.
struct Joint {
    vec4 position[3];
    vec4 normal[3];
};
layout(std430, set = 0, binding = 12) readonly buffer Palette {
    Joint joints[];
} palette;

// The weighted sum of the joints' transforms of p (w = 1) or of a direction (w = 0).
vec3 skinPoint(uint base, uvec4 index, vec4 weight, vec3 p) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        Joint j = palette.joints[base + index[i]];
        vec4 h = vec4(p, 1.0);
        sum += weight[i] * vec3(dot(j.position[0], h), dot(j.position[1], h), dot(j.position[2], h));
    }
    return sum;
}

vec3 skinNormal(uint base, uvec4 index, vec4 weight, vec3 n) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        Joint j = palette.joints[base + index[i]];
        sum += weight[i] * vec3(dot(j.normal[0].xyz, n), dot(j.normal[1].xyz, n), dot(j.normal[2].xyz, n));
    }
    return sum;
}
