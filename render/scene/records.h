// The records of the scene path: its inputs (camera, lights, draws, settings, effects) and the
// GPU records the CPU prepares for the scene shaders (lights, instances, joints, the light grid).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "render/renderer/math.h"
#include "render/scene/views.h"

namespace korvel {

// A frame's camera; the defaults are the camera of UI-only frames.
struct Camera {
    Vec3 eye{7, 5, 12};
    Vec3 target{0, 1, 0};
    Vec3 up{0, 1, 0};
    float fovY = 3.1415927f / 4;
    float nearPlane = 0.08f;
    float farPlane = 350;
    // 0 for a perspective view.
    float orthoHeight = 0;
};

// A point light (outerCos < 0) or a spot light; skipped when radius or power is not above 0.
struct Light {
    Vec3 position;
    float radius = 0;
    Vec3 colour;
    float power = 0;
    Vec3 direction{0, 0, -1};
    float outerCos = -1;
    float innerCos = -1;
};
static_assert(sizeof(Light) == 13 * sizeof(float));

// One light as the scene shaders read it (binding 9).
struct GpuLight {
    Vec4 positionRadius;
    Vec4 rgbPower;
    // Normalised direction, outer cone cosine.
    Vec4 directionOuter;
    // The centre's right, up and forward view coordinates; 1 / cone width, 0 for a point light.
    Vec4 centerInvWidth;
};
static_assert(sizeof(GpuLight) == 64);

// One drawn object as vertex stream 1 reads it.
struct Instance {
    // Object-to-world transform, column after column.
    Vec4 c0, c1, c2, c3;
    Vec4 tint;
    // Added after lighting; w below 0.5 means lit.
    Vec4 glow;
    // Metalness, roughness, alpha mode (AlphaMode), cut-out threshold.
    Vec4 params;
    uint32_t layer = 0;
    // Skinned draws: joint-palette base. Capture draws: view slot in bits 0-1 and 31, palette
    // base in bits 2-30.
    uint32_t index = 0;
};
static_assert(sizeof(Instance) == 120);
static_assert(offsetof(Instance, layer) == 112);

enum AlphaMode : uint32_t { alphaOpaque = 0, alphaCutOut = 1, alphaBlended = 2 };

// One joint of a skin palette (binding 12): rows of the position and of the normal transform.
struct Joint {
    Vec4 position[3];
    Vec4 normal[3];
};
static_assert(sizeof(Joint) == 96);

inline constexpr uint32_t lightGridSlices = 64;

// The clustered light grid of one frame. Its cells are the screen tiles, row after row, then the
// 64 depth slices: a tile's cell marks the lights whose sphere meets that tile's part of the view
// at any depth, a slice's cell those meeting that depth range anywhere on screen, so a fragment's
// lights are the words of its tile AND those of its slice. Each cell holds wordsPerCell words of
// light bits (32 lights a word), then summaryWords words with one bit per non-empty word (8 words
// a summary word); cellStride words in all.
struct LightGrid {
    uint32_t columns = 0;
    uint32_t rows = 0;
    uint32_t tileSize = 16;
    uint32_t lightCount = 0;
    uint32_t wordsPerCell = 0;
    uint32_t summaryWords = 0;
    uint32_t cellStride = 0;
    uint32_t slices = lightGridSlices;
    // Half width and half height of the view at depth 1 (perspective) or in units (orthographic).
    float slopeX = 0;
    float slopeY = 0;
    float nearPlane = 0;
    // 64 / log2(far / near), or 64 / (far - near) for an orthographic view.
    float slicesPerUnit = 0;
    Vec3 forward;
    bool orthographic = false;
    float farPlane = 0;
};

// The light grid as the constant block carries it: grid (columns, rows, tile size, light count),
// layoutInfo (words per cell, summary words, cell stride, slices), extent (slopes, near, slices
// per unit) and forward (the view's forward vector, 1 for an orthographic view).
struct LightGridConstants {
    uint32_t grid[4] = {};
    uint32_t layoutInfo[4] = {};
    float extent[4] = {};
    float forward[4] = {};
};

// What the scene path needs of the device's limits.
struct SceneLimits {
    uint32_t maxImageDimension2D = 0;
    uint64_t maxStorageBufferRange = 0;
    uint64_t minUniformBufferOffsetAlignment = 0;
    uint32_t maxComputeWorkGroupCount[3] = {};
};

// What the draw path needs of a registered mesh.
struct MeshBounds {
    Vec3 centre;
    Vec3 halfExtent;
    // Joints the mesh's weights reach; 0 without joint weights.
    uint32_t jointCount = 0;
    bool skinned = false;
};

enum DrawFlags : uint32_t { drawCastsShadow = 1u << 0, drawOutlined = 1u << 1 };

// One object to draw.
struct DrawItem {
    uint32_t mesh = 0;
    Mat4 transform = Mat4::identity();
    Vec4 tint{1, 1, 1, 1};
    Vec4 glow;
    // Metalness, roughness, alpha mode (AlphaMode), cut-out threshold.
    Vec4 params{0, 0.5f, 0, 0.5f};
    uint32_t layerMask = 1;
    // Farther from the eye than this, the item leaves the main view.
    float maxDistance = 3.4e38f;
    // Public texture index of the albedo texture; -1 is the white texture.
    int32_t texture = -1;
    // Empty for a rigid draw.
    std::span<const Joint> palette;
    // Index of the effect's material, or -1 for none.
    int32_t effectMaterial = -1;
    // RGBA8, red in the low byte; used when drawOutlined is set.
    uint32_t outlineColour = 0;
    uint32_t flags = drawCastsShadow;
    // Bit v: the item appears in capture view v (when inside that view's frustum).
    uint32_t captureViews = 0;
};

// A collider volume of the scene settings, drawn as a unit box around the shape.
struct ColliderVolume {
    ColliderShape shape;
    Vec3 centre;
    Vec4 colour{0, 1, 0, 0.5f};
};

enum SceneFlags : uint32_t { sceneSnapShadowTexels = 1u << 0, sceneShowVolumes = 1u << 1 };

struct SceneSettings {
    // Towards the sun.
    Vec3 sunDirection{0.4f, 0.8f, 0.3f};
    Vec3 sunColour{1, 1, 1};
    float sunIntensity = 3;
    Vec3 shadowCentre;
    float shadowDistance = 60;
    float shadowExtent = 40;
    Vec3 fogColour{0.6f, 0.7f, 0.8f};
    float fogDensity = 0;
    float exposure = 1;
    float time = 0;
    Vec3 worldUp{0, 1, 0};
    std::vector<ColliderVolume> volumes;
    uint32_t flags = sceneSnapShadowTexels;
    // Width of selection outlines in pixels, and how opaque the volume overlay is composited.
    float outlineWidth = 2;
    float volumeOpacity = 0.5f;
};

// A camera of an effect that renders the scene off screen into a size x size image.
struct EffectWorldView {
    WorldView view;
    Vec3 cameraPosition;
    uint32_t size = 256;
};

// The image behind a render-graph slot; zero width or height means none. Format 0 is RGBA16 float.
struct EffectImage {
    std::string slot;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;
};

// One post-processing step: a full-screen fragment stage (a shader of the program) reading up to
// 8 slots at bindings 15-22 (an empty name is the scene colour) and writing one slot's image, or
// the frame when output is empty: steps writing the frame are drawn in place of post-processing.
struct EffectStep {
    std::string fragment;
    std::vector<std::string> inputs;
    std::string output;
};

// A SPIR-V replacement of a named stage ("projectSky", "projectSurface", "projectVertexMainSkin", ...).
struct EffectShader {
    std::string name;
    std::vector<uint32_t> code;
};

enum EffectCull : uint32_t { effectCullNone = 0, effectCullBack = 1, effectCullFront = 2 };

// A shared program of an effect, as the registry holds it.
struct EffectProgram {
    std::string name;
    std::vector<EffectShader> shaders;
    std::vector<EffectImage> images;
    std::vector<EffectWorldView> worldViews;
    std::vector<EffectStep> steps;
    // Effect inputs (bindings 15-22): a slot name, or empty for the scene colour.
    std::vector<std::string> inputs;
    // Float4s of the parameter block.
    uint32_t parameterCount = 0;
    uint32_t cull = effectCullNone;
};

// The effect a scene carries: its program (or, when null, the one registered under name) and the
// parameter block of this frame.
struct SceneEffect {
    std::shared_ptr<const EffectProgram> program;
    std::vector<Vec4> parameters;
    // Initialised here so that initialisers of program and parameters alone stay complete.
    std::string name = {};
};

// The matrices of one frame's camera and sun, and the camera's axes in world space.
struct CameraMatrices {
    Mat4 view = Mat4::identity();
    Mat4 projection = Mat4::identity();
    Mat4 vp = Mat4::identity();
    Mat4 invVP = Mat4::identity();
    Mat4 sunVP = Mat4::identity();
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};
    Vec3 forward{0, 0, -1};
    float aspect = 1;
};

// The passes a draw batch belongs to, in the order their batches sort.
enum ScenePass : uint32_t { passShadow = 0, passCapture = 1, passOpaque = 2, passBlended = 3, passSilhouette = 4 };

// The state shared by the draws of one batch; batches sort by it, field after field.
struct BatchKey {
    uint32_t pass = passOpaque;
    // Capture view slot; 0 outside capture passes.
    uint32_t view = 0;
    // Outline index in the silhouette pass; 0 elsewhere.
    uint32_t outline = 0;
    uint32_t skinned = 0;
    // The transform turns the winding over (negative determinant).
    uint32_t mirrored = 0;
    int32_t effectMaterial = -1;
    int32_t texture = -1;
    uint32_t mesh = 0;
    auto operator<=>(const BatchKey&) const = default;
};

// One indexed draw: instances [firstInstance, firstInstance + instanceCount) of the instance buffer.
struct DrawBatch {
    BatchKey key;
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
};

// The draws of one frame, ready for upload: instances batch after batch, the packed palettes of
// the visible skinned draws, and the distinct outline colours (RGBA8) in order of first use.
struct PreparedDraws {
    std::vector<Instance> instances;
    std::vector<DrawBatch> batches;
    std::vector<Joint> palettes;
    std::vector<uint32_t> outlineColours;
};

// The lights of one frame as the shaders read them, and the grid they are counted into.
struct PreparedLights {
    std::vector<GpuLight> lights;
    LightGrid grid;
    // Lights with radius and power outside the main view: capture views still see them.
    std::vector<GpuLight> outside;
};

// Work groups of one compute dispatch; all 0 for no dispatch.
struct DispatchSize {
    uint32_t x = 0, y = 0, z = 0;
};

// A rectangle of scene pixels; zero width or height is none.
struct PixelRect {
    int32_t x = 0, y = 0;
    uint32_t width = 0, height = 0;
};

inline constexpr uint32_t maxWorldViews = 8;
inline constexpr uint32_t maxEffectParameters = 1024;
inline constexpr uint32_t maxEffectInputs = 8;

}  // namespace korvel
