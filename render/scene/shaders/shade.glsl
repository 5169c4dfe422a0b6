// The lighting of a scene surface seen from eye (looking along forward when ortho is set): sun
// with shadow, the local lights summed by the caller's localSum, hemisphere ambient, glow and fog.
vec4 shadeSurface(vec4 base, vec3 eye, bool ortho, vec3 forward) {
    vec3 v = ortho ? -forward : normalize(eye - world);
    vec3 n = normalize(normal);
    if (dot(n, v) < 0.0) n = -n;
    vec3 lit = base.rgb;
    if (glow.w < 0.5) {
        vec3 sun = globals.sunFog.xyz;
        float nDotL = max(dot(n, sun), 0.0);
        float shadow = nDotL > 0.0 ? sunShadow(world, n, nDotL) : 0.0;
        lit = ggx(n, v, sun, base.rgb, params.x, params.y) * globals.sunExposure.rgb * shadow;
        lit += localSum(n, v, base.rgb);
        float hemisphere = dot(n, globals.worldUp.xyz) * 0.5 + 0.5;
        lit += base.rgb * mix(vec3(0.07, 0.065, 0.06), vec3(0.20, 0.24, 0.30), hemisphere);
    }
    lit += glow.rgb;
    float fog = 1.0 - exp(-globals.sunFog.w * length(world - eye));
    lit = mix(lit, skyColour(-v), fog);
    return vec4(lit, params.z > 1.5 ? base.a : 1.0);
}
