// The renderer's implementation object: the Vesk objects it owns and the frame state between
// calls, its members grouped by the file that defines them.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "render/renderer/gpu_buffer.h"
#include "render/renderer/renderer.h"
#include "render/scene/state.h"
#include "render/vesk/vesk.h"

namespace korvel {

struct TextureSlot {
    TextureRecord tex;
    VeskHandle set = 0;
    int64_t reserved = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool srgb = false;
};

struct UiGeometry {
    GpuBuffer vertices;
    GpuBuffer indices;
    uint32_t count = 0;
    float centre[3] = {};
    float halfExtent[3] = {};
};

// Without a time-out: (2^64 - 1) ns in whole milliseconds.
inline constexpr uint64_t infiniteMs = 18'446'744'073'709ull;
inline constexpr std::size_t globalsBytes = 1040;

// How createPipeline builds one graphics pipeline. An empty fragment name means none, a colour
// format of 0 no colour target; code, when given, replaces the named stage's file.
struct PipelineSpec {
    std::string vertex;
    std::string fragment;
    uint32_t colourFormat = 0;
    uint32_t streams = 1;
    bool depthTarget = false;
    bool depthTest = false;
    bool blend = false;
    const std::vector<uint32_t>* vertexCode = nullptr;
    const std::vector<uint32_t>* fragmentCode = nullptr;
    // 0 none, 1 front faces, 2 back faces.
    uint32_t cull = 0;
    // Bit 0: clockwise triangles face the front.
    uint32_t variant = 0;
};

struct DrawBatch;
struct Globals;
struct JointWeights;
struct Mesh;
struct SceneEffect;
struct SceneFrame;

struct Renderer::Impl {
    // The instance, device, queue and command buffer, the wait for the last submission, the
    // device's limits and the validation count (renderer.cc)
    int32_t mode = 1;
    VeskInstance* instance = nullptr;
    VeskHandle surface = 0;
    VeskDevice* device = nullptr;
    VeskHandle queue = 0;
    VeskHandle allocator = 0;
    VeskHandle cmd = 0;
    VeskHandle completed = 0;
    uint64_t submission = 0;
    bool pending = false;
    std::filesystem::path assetDir;
    std::string deviceName;
    uint64_t maxStorageRange = 0;
    // The device information, for its limits block.
    VeskDeviceInfo limits{};
    std::atomic<int32_t> errorCount{0};
    GpuBuffer globals;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl();

    void init(const NativeWindow* window, bool validate);
    bool sceneMode() const { return mode != 1; }
    TextureRecord createTexture2d(uint32_t width, uint32_t height, uint32_t format, uint32_t usage);
    void destroyTexture(TextureRecord& t);
    void throwOnValidationErrors() const;
    void waitFrame();
    void waitSubmission();
    void beginCommands();

    // The descriptor heap, the set and pipeline layouts, the sampler and the pipelines (pipelines.cc)
    VeskHandle heap = 0;
    VeskHandle layout = 0;
    VeskHandle outlineLayout = 0;
    VeskHandle pl = 0;
    VeskHandle sampler = 0;
    VeskHandle uiPipeline = 0;

    void createLayouts();
    VeskHandle loadShader(const std::string& name) const;
    VeskHandle createPipeline(const PipelineSpec& spec) const;
    void loadPipelines();
    VeskHandle createClusterPipeline() const;

    // The texture table: full uploads and partial updates (textures.cc)
    std::vector<TextureSlot> textures;
    std::vector<int32_t> freeSlots;
    GpuBuffer texturePatches;

    int32_t newSlot();
    void uploadTexture(int32_t slot, const Image& image, bool srgb);
    void updateTexture(int32_t slot, const Image& image, bool srgb, std::vector<AtlasRect> rects);
    void bindTextureSet(int32_t slot);
    void releaseSlot(int32_t slot);

    // The swapchain and its sizes, the UI pass, the off-screen image and screenshots (ui_pass.cc)
    VeskHandle swap = 0;
    uint32_t swapFormat = VESK_FORMAT_BGRA8_UNORM;
    int32_t swapWidth = 0;
    int32_t swapHeight = 0;
    int32_t sceneWidth = 1;
    int32_t sceneHeight = 1;
    int32_t quarterWidth = 1;
    int32_t quarterHeight = 1;
    GpuBuffer readback;
    TextureRecord finalImage;
    UiGeometry uiGeometry;
    bool needResize = false;
    int32_t view[4] = {};

    void resize(int32_t width, int32_t height, int32_t sceneW, int32_t sceneH);
    // A UI-only frame without sceneFrame; with it, the scene's passes under the UI.
    void render(const UiMesh* mesh, int32_t textureIndex, const std::filesystem::path& screenshot,
                const SceneFrame* sceneFrame);
    void uploadMesh(UiGeometry& geometry, const UiMesh& mesh);
    void beginPass(VeskHandle target, VeskHandle view);
    void finalPass(VeskHandle target, VeskHandle view, bool present, bool hasUi, int32_t textureIndex,
                   const ScenePlan* plan);
    void bindTexture(int32_t textureIndex);
    void drawGeometry(const UiGeometry& geometry);
    void copyToReadback(VeskBufferTextureLayout& layout);
    void submit(bool present, bool wait);
    void saveScreenshot(const std::filesystem::path& path, const VeskBufferTextureLayout& layout);

    // The scene path's state (scene/state.h); its resources, targets and sets (scene/setup.cc)
    SceneResources scene;

    void createSceneResources();
    void destroySceneTargets();
    void createSceneTargets();
    // All 23 bindings of a scene-layout set whose draw texture is view; binding 13 takes the
    // silhouette when silhouette is set; bindings 15-22 take effectInputs (8 views, 0 for the
    // scene colour) or, when null, the scene colour.
    void writeSceneSet(VeskHandle set, VeskHandle view, bool silhouette, const VeskHandle* effectInputs);
    void ensureOverlay(OverlayTarget& target);
    void bindAllTextureSets();

    // The scene's pipelines (scene/pipelines.cc)
    void loadScenePipelines();

    // The scene's meshes (scene/meshes.cc)
    uint32_t registerMesh(const Mesh& mesh, std::span<const JointWeights> skin);
    void makeMeshesResident();

    // One scene frame: its plan, passes, overlays, overview and post pass (scene/frame.cc)
    void uploadOutlineColours(const std::vector<uint32_t>& colours);
    // Set 1 of each capture pass: its slot and the number of lights capturePS walks.
    void uploadCaptureViews(uint32_t views, uint32_t lightCount);
    // Writes count 16-byte entries of block, stride apart, into buffer with a set 1 for each.
    void uploadSetOneBlock(const std::vector<std::byte>& block, std::size_t count, uint64_t stride, GpuBuffer& buffer,
                           std::vector<VeskHandle>& sets);
    ScenePlanPointer prepareScene(const SceneFrame& frame, Globals& g);
    void recordScenePasses(const ScenePlan& plan);
    void beginScenePass(const TextureRecord* colour, const TextureRecord* depth, uint32_t width, uint32_t height);
    void endScenePass(std::initializer_list<VeskHandle> sampledNext);
    void drawBatches(const ScenePlan& plan, uint32_t pass);
    void drawMesh(const SceneMesh& mesh, uint32_t instanceCount, uint32_t firstInstance, bool skinned);
    void drawOverlayPasses(const ScenePlan& plan);
    void overviewPass();
    void readOverview();
    void drawPost(const ScenePlan& plan);
    // The scene alone into the plan's second screenshot, when it names one.
    void saveSceneScreenshot(const ScenePlan& plan);

    // Capture views (scene/captures.cc)
    // The projection x view of each capture view of the effect, also written into the constant
    // block with the views' eyes; throws "Too many world views" above 8.
    std::vector<Mat4> captureViews(const SceneEffect& effect, Globals& g) const;
    // A colour and depth pair per capture view at its size, kept while the sizes stay the same.
    void ensureCaptureTargets(const SceneEffect& effect);
    // One pass per capture view: the draws its bit routes there, seen through captureVS or
    // captureSkinVS.
    void capturePasses(const ScenePlan& plan);

    // The depth probe (scene/probe_pass.cc)
    // The plan's depth rectangle copied to its read-back buffer, for the next wait.
    void probeDepth(const ScenePlan& plan);
    void readDepthProbe();

    // Effects: their records, sets and steps (scene/effect_passes.cc)
    EffectRecord* effectRecord(const SceneEffect& effect);
    // Writes the sets of the effect's sky and of its draws in the batches with its inputs.
    void writeEffectDrawSets(EffectRecord& record, const std::vector<DrawBatch>& batches);
    // The set of the effect's draws with texture index texture.
    VeskHandle effectDrawSet(const EffectRecord& record, int32_t texture) const;
    void buildEffectSteps(EffectRecord& record);
    void writeEffectSets(const EffectRecord& record);
    void setEffectParameters(const SceneEffect& effect);
    // Clears slot images made since the last frame, before anything samples them.
    void clearFreshImages(const EffectRecord& record);
    // Draws the steps that write slot images.
    void recordEffectSteps(const EffectRecord& record);
    // Draws the steps that write the frame; false when none does.
    bool drawFrameSteps(const EffectRecord& record);
    void drawEffectStep(const EffectStepRecord& step);
    void destroyEffect(EffectRecord& record);
    void destroyEffects();
};

}  // namespace korvel
