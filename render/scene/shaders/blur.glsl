// One direction of the 21-tap Gaussian over a quarter-size image, weights exp(-0.037 k^2).
vec4 gaussian(texture2D source, ivec2 step) {
    ivec2 size = textureSize(source, 0);
    ivec2 centre = ivec2(gl_FragCoord.xy);
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int k = -10; k <= 10; ++k) {
        float w = exp(-0.037 * float(k * k));
        ivec2 t = clamp(centre + step * k, ivec2(0), size - 1);
        sum += texelFetch(source, t, 0).rgb * w;
        total += w;
    }
    return vec4(sum / total, 1.0);
}
