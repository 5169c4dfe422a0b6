// The per-frame constant block every scene shader reads at set 0, binding 0 (1040 bytes):
//   eyeTime     eye position, time in seconds
//   sunFog      unit direction towards the sun, fog density
//   sunExposure sun colour and intensity, exposure
//   viewport    1 / target width and height, 1 / frame rectangle width and height
//   resolution  scene width and height, 1 / quarter width and height
//   grid        light-grid tile columns and rows, tile size in pixels, light count
//   layoutInfo  mask words per cell, summary words per cell, cell stride in words, depth slices
//   extent      horizontal and vertical frustum slopes, near, depth slices per unit
//   forward     the view's unit forward vector, 1 for an orthographic view
//   outline     outline width in pixels
//   volumes     volume overlay opacity
//   captureVP   projection x view of each capture view
//   captureEye  each capture view's eye (an orthographic view's camera position), 1 when orthographic
//   worldUp     the world's unit up vector
//   projection  near, far, aspect, orthographic height (0 for a perspective view)
layout(set = 0, binding = 0) uniform Globals {
    mat4 vp;
    mat4 sunVP;
    mat4 invVP;
    vec4 eyeTime;
    vec4 sunFog;
    vec4 sunExposure;
    vec4 viewport;
    vec4 resolution;
    uvec4 grid;
    uvec4 layoutInfo;
    vec4 extent;
    vec4 forward;
    vec4 outline;
    vec4 volumes;
    mat4 captureVP[8];
    vec4 captureEye[8];
    vec4 worldUp;
    vec4 projection;
} globals;
