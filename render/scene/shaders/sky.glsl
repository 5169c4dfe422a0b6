// Sky colour seen along unit direction d: a zenith-to-horizon gradient, a darker ground and the sun.
vec3 skyColour(vec3 d) {
    vec3 up = globals.worldUp.xyz;
    float h = dot(d, up);
    vec3 zenith = vec3(0.16, 0.34, 0.75);
    vec3 horizon = vec3(0.62, 0.72, 0.86);
    vec3 ground = vec3(0.20, 0.19, 0.18);
    vec3 sky = h >= 0.0 ? mix(horizon, zenith, sqrt(h)) : mix(horizon, ground, sqrt(min(-h * 4.0, 1.0)));
    float sun = max(dot(d, globals.sunFog.xyz), 0.0);
    return sky + globals.sunExposure.rgb * (pow(sun, 900.0) * 4.0 + pow(sun, 12.0) * 0.08);
}
