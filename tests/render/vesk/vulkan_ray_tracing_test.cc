// Rays traced on lavapipe: a ray-generation shader sends one ray per pixel at a one-triangle scene
// and writes hit or miss into a storage buffer read back word for word; bad pipelines, binding
// tables and traces never reach Vulkan.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "render/vesk/vesk_ops.h"
#include "render/vesk/vulkan/vulkan_objects.h"
#include "tests/render/vesk/structure_scene.h"

namespace {

constexpr uint32_t hitGeneration[] = {
#include "hit.rgen.inc"
};
constexpr uint32_t hitClosest[] = {
#include "hit.rchit.inc"
};
constexpr uint32_t hitMiss[] = {
#include "hit.rmiss.inc"
};
constexpr uint32_t twiceGeneration[] = {
#include "twice.rgen.inc"
};
// Used by the box test alone, since triangles are intersected by Vulkan itself while boxes need a
// shader to report the hit.
constexpr uint32_t boxIntersection[] = {
#include "box.rint.inc"
};

// Gives 16 rays, few enough to work out by hand which of them hit.
constexpr uint32_t kSize = 4;
// The values the shaders are expected to write. Neither is 0, so a word left at zero counts as
// wrong instead of passing as a miss.
constexpr uint32_t kHit = 1, kMiss = 2;
constexpr uint32_t kRayGenerationStage = 0x100;

// The scene with a pipeline whose one group of each kind writes hit or miss per pixel, a binding
// table of those groups, and the set that names the top level and the hits buffer.
class LavapipeRayTracing : public korvel::testing::LavapipeScene {
protected:
    // Has to run first in a test, because the rest of the fixture reads the handles it fills in.
    // The scene comes first as the descriptor set names its top level, and the pipeline comes
    // before the table made from it. A failed ASSERT leaves this function but not the calling
    // test.
    void makePipeline() {
        makeScene();
        commandsOnMainQueue();
        const VeskShaderDesc generation{0, hitGeneration, sizeof hitGeneration};
        const VeskShaderDesc closest{0, hitClosest, sizeof hitClosest};
        const VeskShaderDesc miss{0, hitMiss, sizeof hitMiss};
        ASSERT_EQ(veskCreateShader(device, &generation, &generationShader), VESK_SUCCESS);
        ASSERT_EQ(veskCreateShader(device, &closest, &closestShader), VESK_SUCCESS);
        ASSERT_EQ(veskCreateShader(device, &miss, &missShader), VESK_SUCCESS);
        // Binding 0 takes the top level and binding 1 the hits buffer, matching the two writes
        // further down. Both are visible to the ray-generation stage alone.
        const VeskDescriptorBinding bindings[] = {{0, 16, kRayGenerationStage, 0}, {1, 1, kRayGenerationStage, 0}};
        const VeskDescriptorSetLayoutDesc setLayoutDesc{2, bindings, 0};
        ASSERT_EQ(veskCreateDescriptorSetLayout(device, &setLayoutDesc, &setLayout), VESK_SUCCESS);
        const VeskPipelineLayoutDesc layoutDesc{1, &setLayout, 0};
        ASSERT_EQ(veskCreatePipelineLayout(device, &layoutDesc, &layout), VESK_SUCCESS);
        // Kept in members rather than locals because pipelineDesc stores their addresses, and
        // tests copy that description long after this function has returned.
        generationEntry = {generationShader, "main"};
        missEntry = {missShader, "main"};
        // The slots are closest hit, a second one left empty, and intersection. A zero handle with
        // a null name means the group has no such shader, which is enough for triangles.
        hitGroup = {{closestShader, "main"}, {0, nullptr}, {0, nullptr}};
        pipelineDesc = {layout, 1, &generationEntry, 1, &missEntry, 1, &hitGroup, 1};
        ASSERT_EQ(ops->createRayTracingPipeline(device, &pipelineDesc, &pipeline), VESK_SUCCESS);
        ASSERT_EQ(ops->createShaderBindingTable(device, pipeline, &table), VESK_SUCCESS);
        // A new table has no records yet. It must be filled before a trace, which is refused when
        // the ray-generation record is absent.
        ASSERT_EQ(ops->updateShaderBindingTable(device, table, &tableDesc), VESK_SUCCESS);

        // Device-local memory is written by the rays and not mapped here; the words reach the test
        // through the copy into the readback buffer, which has the same 64 bytes.
        ASSERT_EQ(makeBuffer(kSize * kSize * 4, VESK_MEMORY_KIND_DEVICE_LOCAL,
                             VESK_BUFFER_USAGE_STORAGE | VESK_BUFFER_USAGE_COPY_SOURCE, &hits),
                  VESK_SUCCESS);
        ASSERT_EQ(
            makeBuffer(kSize * kSize * 4, VESK_MEMORY_KIND_READBACK, VESK_BUFFER_USAGE_COPY_DESTINATION, &readback),
            VESK_SUCCESS);
        const VeskDescriptorHeapDesc heapDesc{4, 0};  // room for a second pipeline's set
        ASSERT_EQ(veskCreateDescriptorHeap(device, &heapDesc, &heap), VESK_SUCCESS);
        // The hits buffer is described as 16 elements of 4 bytes, one per ray.
        const VeskDescriptorWrite writes[] = {{0, 0, topLevel, 0, {0, 0}}, {1, 0, hits, 0, {4, kSize * kSize}}};
        const VeskDescriptorSetDesc setDesc{setLayout, heap, 2, writes};
        // The set refers to the top level by handle, so it can be made before anything is built.
        // Later rebuilds into the same structure need no new set.
        ASSERT_EQ(veskAllocateDescriptorSet(device, &setDesc, &set), VESK_SUCCESS);
    }

    // Records the binds of the pass, with the binding table given.
    void bindPass(VeskHandle commands, VeskHandle bindingTable) {
        // Leaves the pass open, so the caller can trace or try refused commands and must then end
        // it. The pipeline, layout and set come from the members, so a test that replaces a member
        // changes what is bound here.
        ASSERT_EQ(ops->cmdBeginRayTracingPass(device, commands, nullptr), VESK_SUCCESS);
        ASSERT_EQ(veskCmdSetDescriptorHeap(device, commands, heap), VESK_SUCCESS);
        // Recorded before the descriptor set, which is bound against this layout.
        ASSERT_EQ(ops->cmdRayTracingSetPipelineLayout(device, commands, layout), VESK_SUCCESS);
        ASSERT_EQ(ops->cmdRayTracingSetPipeline(device, commands, pipeline), VESK_SUCCESS);
        ASSERT_EQ(ops->cmdRayTracingSetDescriptorSet(device, commands, 0, set), VESK_SUCCESS);
        ASSERT_EQ(ops->cmdRayTracingSetShaderBindingTable(device, commands, bindingTable), VESK_SUCCESS);
    }

    // Builds the scene after what the test records first, traces one ray per pixel and reads the
    // hits buffer back.
    void traceAndRead(
        std::vector<uint32_t>* words, const std::function<void()>& first = [] {}) {
        // Resetting is allowed because endAndRead waits for its submission, so the commands of an
        // earlier trace are no longer in use.
        ASSERT_EQ(veskResetCommandAllocator(device, allocator), VESK_SUCCESS);
        ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
        // Runs in the open command buffer but outside any pass, so the callback begins and ends
        // its own. Recording it before the scene's builds lets it make structures that the top
        // level refers to.
        first();
        // The builds are recorded again for every trace, which is how changes to the bottom-level
        // description or the instance buffer take effect.
        recordBuilds(commands);
        bindPass(commands, table);
        ASSERT_EQ(ops->cmdTraceRays(device, commands, kSize, kSize, 1), VESK_SUCCESS);
        endAndRead(hits, words);
    }

    // Ends the pass, copies the words the rays wrote out, runs the commands and reads the words.
    void endAndRead(VeskHandle written, std::vector<uint32_t>* words) {
        // Makes the copy wait for the rays and see what they wrote; without it the copy could read
        // stale words. The buffer is a parameter because one test collects its results elsewhere
        // than in the hits buffer.
        const VeskBufferBarrier barrier{written, VESK_BUFFER_STATE_SHADER_WRITE, VESK_BUFFER_STATE_READABLE};
        const VeskBarrierGroup group{VESK_STAGE_RAY_TRACING, VESK_STAGE_TRANSFER, 1, &barrier, 0, nullptr, 0, 0};
        const VeskBarrierDesc toCopy{1, &group};
        ASSERT_EQ(ops->cmdEndRayTracingPass(device, commands, &toCopy), VESK_SUCCESS);
        ASSERT_EQ(veskCmdBeginCopyPass(device, commands, nullptr), VESK_SUCCESS);
        // The size is fixed at 64 bytes, so whichever buffer is passed in must hold one word per
        // ray and allow copying from it.
        ASSERT_EQ(veskCmdCopyBuffer(device, commands, written, 0, readback, 0, kSize * kSize * 4), VESK_SUCCESS);
        ASSERT_EQ(veskCmdEndCopyPass(device, commands, nullptr), VESK_SUCCESS);
        ASSERT_EQ(veskEndCommandBuffer(device, commands), VESK_SUCCESS);
        // A timeline semaphore must be signalled with a higher value each time. The counter gives
        // 1 for the first submission and 2 for the next, and the wait below asks for the value
        // just submitted.
        ++submitted;
        const VeskSubmitDesc submit{0,         nullptr, nullptr,   0,          nullptr, 1,
                                    &commands, 1,       &timeline, &submitted, 0,       nullptr};
        ASSERT_EQ(veskSubmit(device, queue, &submit), VESK_SUCCESS);
        // The timeout turns a hung device into a failed test instead of an endless wait.
        ASSERT_EQ(veskWaitSemaphore(device, timeline, submitted, 10000), VESK_SUCCESS);
        void* mapped = nullptr;
        ASSERT_EQ(veskMapBuffer(device, readback, &mapped), VESK_SUCCESS);
        words->resize(kSize * kSize);
        // One copy is enough, since a buffer of words has no row padding, unlike a texture copied
        // out.
        std::memcpy(words->data(), mapped, kSize * kSize * 4);
        ASSERT_EQ(veskUnmapBuffer(device, readback), VESK_SUCCESS);
    }

    VeskHandle generationShader = 0, closestShader = 0, missShader = 0, setLayout = 0, layout = 0, pipeline = 0;
    VeskHandle table = 0, hits = 0, readback = 0, heap = 0, set = 0;
    VeskShaderEntry generationEntry{}, missEntry{};
    VeskHitGroup hitGroup{};
    VeskRayTracingPipelineDesc pipelineDesc{};
    // Declared ahead of tableDesc, which keeps its address. The one index serves all three lists
    // because groups are numbered from 0 within their own kind.
    const uint32_t group0 = 0;
    const VeskShaderBindingTableDesc tableDesc{1, &group0, 1, &group0, 1, &group0};
    // The last timeline value signalled; 0 means nothing has been submitted.
    uint64_t submitted = 0;
};

// Words that differ from the expected hit or miss of each pixel; the first few are reported.
int wrongWords(const std::vector<uint32_t>& words, bool (*hit)(uint32_t x, uint32_t y)) {
    // Needs all 16 words present, which the resize in endAndRead provides.
    int wrong = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const uint32_t expected = hit(x, y) ? kHit : kMiss;
            if (words[y * kSize + x] != expected && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << words[y * kSize + x];
        }
    return wrong;
}

// Pixel centres of 4 x 4 inside the triangle at the origin corner, and inside it mirrored into the
// far corner; none lies on an edge.
bool nearCorner(uint32_t x, uint32_t y) { return x + y <= 3; }
// The mirrored triangle's long edge runs along x + y = 0.9. Centres lie at 0.125, 0.375, 0.625 and
// 0.875, so pixels with x + y = 3 sum to 1.0 and are inside, while those with 2 sum to 0.75 and
// are outside. The pixels on the 3 diagonal belong to both corners.
bool farCorner(uint32_t x, uint32_t y) { return x + y >= 3; }
// Expects a miss from every ray.
bool nowhere(uint32_t, uint32_t) { return false; }
// Pixel centres of 4 x 4 inside the box from 0 to 0.55 on both axes.
bool inBox(uint32_t x, uint32_t y) { return x <= 1 && y <= 1; }

TEST_P(LavapipeRayTracing, RaysHitTheTriangleWhereItIsAndMissElsewhere) {
    makePipeline();
    std::vector<uint32_t> words;
    traceAndRead(&words);
    // Ten of the 16 rays hit, 4 + 3 + 2 + 1 by row, and the other six miss.
    EXPECT_EQ(wrongWords(words, nearCorner), 0);

    // An instance whose mask no ray shares is passed by every ray.
    instance.customIndexAndMask = 0;
    // The device reads instances while it builds the top level, so this write shows no effect
    // until traceAndRead records the builds again. The earlier trace has finished by now, so the
    // buffer is not in use.
    ASSERT_EQ(ops->writeAccelerationStructureInstances(device, instanceBuffer, 0, 1, &instance), VESK_SUCCESS);
    traceAndRead(&words);
    EXPECT_EQ(wrongWords(words, nowhere), 0);
}

// Traces, moves the vertices, then refits the existing structure instead of building it anew. Two
// updates that differ from the first build in more than positions have to be refused along the
// way.
TEST_P(LavapipeRayTracing, AnUpdatedBottomLevelMovesItsTriangle) {
    makePipeline();
    // Set before the first trace, because Vulkan accepts an update only of a structure whose
    // earlier build allowed updates.
    bottom.flags = VESK_BUILD_ALLOW_UPDATE;
    std::vector<uint32_t> words;
    traceAndRead(&words);
    EXPECT_EQ(wrongWords(words, nearCorner), 0);

    // Three vertices as before, now at 1, 1 and -0.1, 1 and 1, -0.1. An update may move vertices
    // but not change their number, so the new positions go over the old ones in the same buffer.
    const float mirrored[] = {1, 1, 0, -0.1f, 1, 0, 1, -0.1f, 0};
    ASSERT_EQ(ops->writeBuffer(device, vertexBuffer, 0, mirrored, sizeof mirrored), VESK_SUCCESS);
    // Copies the first build's flags and geometries, and names the structure that build produced
    // as the one to start from.
    VeskAccelerationStructureBuildDesc update = bottom;
    update.mode = VESK_BUILD_MODE_UPDATE;
    update.source = bottomLevel;
    // An update keeps the flags and geometries of the build it starts from.
    VeskAccelerationStructureGeometry translucent = triangle;
    // Drops the geometry's flags while its buffers and counts stay the same, so the flags are the
    // one mismatch.
    translucent.flags = 0;
    VeskAccelerationStructureBuildDesc reshaped = update;
    // The description keeps a pointer, so the changed geometry has to outlive the refused call.
    reshaped.geometries = &translucent;
    VeskAccelerationStructureBuildDesc reflagged = update;
    // Keeps the update flag, so the refusal comes from the flag added to it and not from updates
    // being disallowed.
    reflagged.flags = VESK_BUILD_ALLOW_UPDATE | VESK_BUILD_ALLOW_COMPACTION;
    ASSERT_EQ(veskResetCommandAllocator(device, allocator), VESK_SUCCESS);
    ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
    EXPECT_EQ(ops->cmdBuildAccelerationStructures(device, commands, &reshaped), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(ops->cmdBuildAccelerationStructures(device, commands, &reflagged), VESK_ERROR_INVALID_HANDLE);
    // The refused builds recorded nothing that stops the buffer from ending. It is not submitted;
    // the next trace resets it.
    ASSERT_EQ(veskEndCommandBuffer(device, commands), VESK_SUCCESS);

    // The next trace records the update where it recorded the full build before, followed by the
    // top level that refers to it.
    bottom = update;
    traceAndRead(&words);
    EXPECT_EQ(wrongWords(words, farCorner), 0);
}

TEST_P(LavapipeRayTracing, AHitGroupWithAnIntersectionShaderHitsABox) {
    makePipeline();
    // The two corners of the box, lowest x, y, z and then highest. It extends to both sides of the
    // plane z = 0. With centres at 0.125, 0.375, 0.625 and 0.875, the first two on each axis are
    // below 0.55, so four rays hit.
    const float box[] = {0, 0, -0.1f, 0.55f, 0.55f, 0.1f};
    VeskHandle boxBuffer = 0, boxLevel = 0, boxScratch = 0, intersection = 0, boxPipeline = 0;
    ASSERT_EQ(
        makeBuffer(sizeof box, VESK_MEMORY_KIND_UPLOAD, VESK_BUFFER_USAGE_ACCELERATION_STRUCTURE_INPUT, &boxBuffer),
        VESK_SUCCESS);
    ASSERT_EQ(ops->writeBuffer(device, boxBuffer, 0, box, sizeof box), VESK_SUCCESS);
    const VeskAccelerationStructureGeometry boxes{
        VESK_GEOMETRY_BOXES, VESK_GEOMETRY_OPAQUE, boxBuffer, 0, 0, sizeof box, 0, 0, 0, 0, 1};
    // Takes over the scene's bottom-level settings and swaps the geometry. The build is recorded
    // later in the callback, so the boxes it points at must live until then.
    VeskAccelerationStructureBuildDesc boxBuild = bottom;
    boxBuild.geometries = &boxes;
    ASSERT_EQ(makeStructure(boxBuild, &boxLevel, &boxScratch), VESK_SUCCESS);
    // Points the scene's instance at the box. The triangle's structure still exists, but no
    // instance leads a ray to it.
    instance.structure = boxLevel;
    ASSERT_EQ(ops->writeAccelerationStructureInstances(device, instanceBuffer, 0, 1, &instance), VESK_SUCCESS);

    const VeskShaderDesc intersectionDesc{0, boxIntersection, sizeof boxIntersection};
    ASSERT_EQ(veskCreateShader(device, &intersectionDesc, &intersection), VESK_SUCCESS);
    // Keeps the closest-hit shader of the triangle group and adds the intersection shader, so a
    // hit writes the same word as before.
    const VeskHitGroup procedural{{closestShader, "main"}, {0, nullptr}, {intersection, "main"}};
    VeskRayTracingPipelineDesc boxDesc = pipelineDesc;
    boxDesc.hitGroups = &procedural;
    ASSERT_EQ(ops->createRayTracingPipeline(device, &boxDesc, &boxPipeline), VESK_SUCCESS);
    // Replaces the members because traceAndRead binds what they hold. The layout is unchanged, so
    // the existing descriptor set still fits.
    pipeline = boxPipeline;
    // A table belongs to the pipeline it was made from, so the new pipeline needs its own.
    ASSERT_EQ(ops->createShaderBindingTable(device, pipeline, &table), VESK_SUCCESS);
    ASSERT_EQ(ops->updateShaderBindingTable(device, table, &tableDesc), VESK_SUCCESS);

    std::vector<uint32_t> words;
    // The callback builds the box before the scene's builds are recorded, since the top level
    // can't be built over a structure that isn't there yet. Capturing by reference works because
    // the callback runs before traceAndRead returns.
    traceAndRead(&words, [&] {
        ASSERT_EQ(ops->cmdBeginAccelerationStructurePass(device, commands, nullptr), VESK_SUCCESS);
        ASSERT_EQ(ops->cmdBuildAccelerationStructures(device, commands, &boxBuild), VESK_SUCCESS);
        ASSERT_EQ(ops->cmdEndAccelerationStructurePass(device, commands, nullptr), VESK_SUCCESS);
    });
    EXPECT_EQ(wrongWords(words, inBox), 0);
}

// Records two traces into the same buffer within one pass, where the result depends on the second
// seeing what the first wrote. The buffer comes through a push set instead of the fixture's own
// set.
TEST_P(LavapipeRayTracing, PushedHitsGainASecondTraceAcrossTheShaderWriteBarrier) {
    makePipeline();
    VeskHandle twice = 0, sceneLayout = 0, pushLayout = 0, twiceLayout = 0, twicePipeline = 0, twiceTable = 0;
    VeskHandle sceneSet = 0, pushed = 0, counts = 0;
    const VeskShaderDesc twiceDesc{0, twiceGeneration, sizeof twiceGeneration};
    ASSERT_EQ(veskCreateShader(device, &twiceDesc, &twice), VESK_SUCCESS);
    // The fixture's two bindings are split over two sets here, so each has the number 0: the top
    // level in an ordinary set and the counts in a push set.
    const VeskDescriptorBinding sceneBinding{0, 16, kRayGenerationStage, 0};
    const VeskDescriptorBinding hitsBinding{0, 1, kRayGenerationStage, 0};
    const VeskDescriptorSetLayoutDesc sceneDesc{1, &sceneBinding, 0};
    const VeskDescriptorSetLayoutDesc pushDesc{1, &hitsBinding, VESK_DESCRIPTOR_SET_LAYOUT_PUSH};
    ASSERT_EQ(veskCreateDescriptorSetLayout(device, &sceneDesc, &sceneLayout), VESK_SUCCESS);
    ASSERT_EQ(veskCreateDescriptorSetLayout(device, &pushDesc, &pushLayout), VESK_SUCCESS);
    // The push layout has a field of its own beside the list of ordinary layouts. It takes the
    // index after them, which is why the push below uses set 1.
    const VeskPipelineLayoutDesc layoutDesc{1, &sceneLayout, pushLayout};
    ASSERT_EQ(veskCreatePipelineLayout(device, &layoutDesc, &twiceLayout), VESK_SUCCESS);
    const VeskShaderEntry twiceEntry{twice, "main"};
    // Keeps the fixture's miss and hit groups; the layout and the ray-generation shader are what
    // change.
    VeskRayTracingPipelineDesc desc = pipelineDesc;
    desc.layout = twiceLayout;
    desc.rayGeneration = &twiceEntry;
    ASSERT_EQ(ops->createRayTracingPipeline(device, &desc, &twicePipeline), VESK_SUCCESS);
    ASSERT_EQ(ops->createShaderBindingTable(device, twicePipeline, &twiceTable), VESK_SUCCESS);
    ASSERT_EQ(ops->updateShaderBindingTable(device, twiceTable, &tableDesc), VESK_SUCCESS);
    const VeskDescriptorWrite sceneWrite{0, 0, topLevel, 0, {0, 0}};
    const VeskDescriptorSetDesc sceneSetDesc{sceneLayout, heap, 1, &sceneWrite};
    ASSERT_EQ(veskAllocateDescriptorSet(device, &sceneSetDesc, &sceneSet), VESK_SUCCESS);
    // The counts start at 0, so each pixel ends at five times its hit or miss.
    const std::vector<uint32_t> zeros(kSize * kSize, 0);
    // Host visible, unlike the fixture's hits buffer, so the zeros can be written straight into it
    // before the commands run.
    ASSERT_EQ(makeBuffer(kSize * kSize * 4, VESK_MEMORY_KIND_HOST_VISIBLE,
                         VESK_BUFFER_USAGE_STORAGE | VESK_BUFFER_USAGE_COPY_SOURCE, &counts),
              VESK_SUCCESS);
    ASSERT_EQ(ops->writeBuffer(device, counts, 0, zeros.data(), kSize * kSize * 4), VESK_SUCCESS);
    const VeskDescriptorWrite countsWrite{0, 0, counts, 0, {4, kSize * kSize}};
    const VeskDescriptorSetDesc pushedDesc{pushLayout, heap, 1, &countsWrite};
    ASSERT_EQ(veskAllocateDescriptorSet(device, &pushedDesc, &pushed), VESK_SUCCESS);

    // No reset is needed, as this is the first recording in the test.
    ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
    recordBuilds(commands);
    ASSERT_EQ(ops->cmdBeginRayTracingPass(device, commands, nullptr), VESK_SUCCESS);
    ASSERT_EQ(veskCmdSetDescriptorHeap(device, commands, heap), VESK_SUCCESS);
    ASSERT_EQ(ops->cmdRayTracingSetPipelineLayout(device, commands, twiceLayout), VESK_SUCCESS);
    ASSERT_EQ(ops->cmdRayTracingSetPipeline(device, commands, twicePipeline), VESK_SUCCESS);
    ASSERT_EQ(ops->cmdRayTracingSetDescriptorSet(device, commands, 0, sceneSet), VESK_SUCCESS);
    const uint32_t noOffset = 0;
    // Tried in the middle of a recording to show that a refused push leaves the command buffer
    // usable: the real push follows at once.
    EXPECT_EQ(ops->cmdRayTracingPushDescriptors(device, commands, 1, 0x7F01, &noOffset), VESK_ERROR_INVALID_HANDLE);
    ASSERT_EQ(ops->cmdRayTracingPushDescriptors(device, commands, 1, pushed, &noOffset), VESK_SUCCESS);
    ASSERT_EQ(ops->cmdRayTracingSetShaderBindingTable(device, commands, twiceTable), VESK_SUCCESS);
    ASSERT_EQ(ops->cmdTraceRays(device, commands, kSize, kSize, 1), VESK_SUCCESS);
    const VeskHandle stale = 0x7F01;
    const VeskPassBarrierDesc staleBarrier{1, &stale, 0, nullptr};
    // The same check for the barrier, whose list names a buffer that doesn't exist.
    EXPECT_EQ(ops->cmdRayTracingShaderWriteBarrier(device, commands, &staleBarrier), VESK_ERROR_INVALID_HANDLE);
    // Names the counts buffer both traces write. Without the barrier the two traces may overlap,
    // and the second could read counts from before the first.
    const VeskPassBarrierDesc between{1, &counts, 0, nullptr};
    ASSERT_EQ(ops->cmdRayTracingShaderWriteBarrier(device, commands, &between), VESK_SUCCESS);
    ASSERT_EQ(ops->cmdTraceRays(device, commands, kSize, kSize, 1), VESK_SUCCESS);
    std::vector<uint32_t> words;
    endAndRead(counts, &words);
    // Expects 5 where the ray hits and 10 where it misses.
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            EXPECT_EQ(words[y * kSize + x], 5 * (nearCorner(x, y) ? kHit : kMiss)) << "pixel " << x << "," << y;
}

// Goes through pipelines, tables and recorded traces in turn, then destroys the pipeline ahead of
// its table. The order matters, since the later steps need the fixture's pipeline and table still
// working after the refusals.
TEST_P(LavapipeRayTracing, BadPipelinesTablesAndTracesGiveTwentyFour) {
    makePipeline();
    // The recursion limit differs between devices, so the case past it is made from the reported
    // value plus one.
    VeskDeviceInfo info{};
    ASSERT_EQ(veskGetDeviceInfo(device, &info), VESK_SUCCESS);
    using Desc = VeskRayTracingPipelineDesc;
    // The second argument carries the device's recursion limit to the one lambda that needs it;
    // the others ignore it.
    struct Case {
        const char* what;
        void (*spoil)(Desc&, uint32_t);
    };
    // Static so that the lambdas, which can't capture, may take their addresses.
    static const VeskShaderEntry stale{0x7F01, "main"};
    static VeskShaderEntry noEntry{};
    static VeskHitGroup staleHit{};
    const Case cases[] = {
        {"no ray generation", [](Desc& d, uint32_t) { d.rayGenerationCount = 0; }},
        {"stale ray generation", [](Desc& d, uint32_t) { d.rayGeneration = &stale; }},
        {"miss without entry point", [](Desc& d, uint32_t) { d.miss = &noEntry; }},
        {"stale closest hit", [](Desc& d, uint32_t) { d.hitGroups = &staleHit; }},
        {"missing miss list", [](Desc& d, uint32_t) { d.miss = nullptr; }},
        {"stale layout", [](Desc& d, uint32_t) { d.layout = 0x7F01; }},
        {"recursion past the device's", [](Desc& d, uint32_t depth) { d.maxRecursionDepth = depth + 1; }},
    };
    // Assigned here and not in the initialiser because a static is initialised once per process,
    // while the test runs once per parameter with a new shader handle. The lambdas take only the
    // address, so filling it in after the table of cases is soon enough.
    noEntry = {missShader, nullptr};
    staleHit = {{0x7F01, "main"}, {0, nullptr}, {0, nullptr}};
    for (const Case& c : cases) {
        Desc desc = pipelineDesc;
        c.spoil(desc, info.maxRayRecursionDepth);
        VeskHandle refused = 5;
        EXPECT_EQ(ops->createRayTracingPipeline(device, &desc, &refused), VESK_ERROR_INVALID_HANDLE) << c.what;
        EXPECT_EQ(refused, 5u) << c.what;
    }

    VeskHandle refused = 5;
    EXPECT_EQ(ops->createShaderBindingTable(device, 0x7F01, &refused), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(refused, 5u);
    const uint32_t one = 1;
    // The first three rows ask for group 1 in one list each, where the pipeline has only group 0
    // of each kind. The last claims one entry but gives no list.
    const VeskShaderBindingTableDesc pastGroups[] = {{1, &one, 0, nullptr, 0, nullptr},
                                                     {0, nullptr, 1, &one, 0, nullptr},
                                                     {0, nullptr, 0, nullptr, 1, &one},
                                                     {1, nullptr, 0, nullptr, 0, nullptr}};
    for (const VeskShaderBindingTableDesc& desc : pastGroups)
        EXPECT_EQ(ops->updateShaderBindingTable(device, table, &desc), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(ops->updateShaderBindingTable(device, 0x7F01, &tableDesc), VESK_ERROR_INVALID_HANDLE);

    // A table without a ray-generation record, and more rays than the device dispatches, are not traced.
    VeskHandle missOnly = 0;
    // A second table from the same pipeline, given a miss record and nothing else.
    ASSERT_EQ(ops->createShaderBindingTable(device, pipeline, &missOnly), VESK_SUCCESS);
    const VeskShaderBindingTableDesc missDesc{0, nullptr, 1, &group0, 0, nullptr};
    ASSERT_EQ(ops->updateShaderBindingTable(device, missOnly, &missDesc), VESK_SUCCESS);
    ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
    // Binding the incomplete table succeeds; it is the trace that gets refused.
    bindPass(commands, missOnly);
    EXPECT_EQ(ops->cmdTraceRays(device, commands, kSize, kSize, 1), VESK_ERROR_INVALID_HANDLE);
    // Puts the complete table back, so the next refusal is about the number of rays alone.
    ASSERT_EQ(ops->cmdRayTracingSetShaderBindingTable(device, commands, table), VESK_SUCCESS);
    // The product is 2^48, whose low 32 bits are all 0, so the count has to be worked out in 64
    // bits to be seen as too large.
    EXPECT_EQ(ops->cmdTraceRays(device, commands, 1u << 16, 1u << 16, 1u << 16), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(ops->cmdTraceRays(device, 0x7F01, 1, 1, 1), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(ops->cmdRayTracingSetPipeline(device, commands, 0x7F01), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(ops->cmdRayTracingSetShaderBindingTable(device, commands, 0x7F01), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(ops->cmdRayTracingSetDescriptorSet(device, commands, 0, 0x7F01), VESK_ERROR_INVALID_HANDLE);
    // The pass and the buffer still end normally, which shows that refused commands don't spoil a
    // recording.
    ASSERT_EQ(ops->cmdEndRayTracingPass(device, commands, nullptr), VESK_SUCCESS);
    ASSERT_EQ(veskEndCommandBuffer(device, commands), VESK_SUCCESS);

    // A table outlives neither its pipeline's updates nor its own handle.
    EXPECT_EQ(ops->destroyRayTracingPipeline(device, pipeline), VESK_SUCCESS);
    EXPECT_EQ(ops->destroyRayTracingPipeline(device, pipeline), VESK_ERROR_INVALID_HANDLE);
    // The table itself is still live here; its update is refused because the pipeline whose groups
    // it would take is gone.
    EXPECT_EQ(ops->updateShaderBindingTable(device, table, &tableDesc), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(ops->destroyShaderBindingTable(device, table), VESK_SUCCESS);
    EXPECT_EQ(ops->destroyShaderBindingTable(device, table), VESK_ERROR_INVALID_HANDLE);
}

// Every creating or writing call has to report the loss and leave its output alone, while the
// destroy calls go on working.
TEST_P(LavapipeRayTracing, ALostDeviceMakesNoPipelineTableStructureOrInstances) {
    makePipeline();
    // Marks the loss by hand through the concrete device type, after the fixture has been set up,
    // so that real objects exist to be destroyed at the end.
    static_cast<vesk::vulkan::Device*>(device)->lost = true;
    const VeskAccelerationStructureDesc structureDesc{VESK_ACCELERATION_STRUCTURE_TOP_LEVEL, 4096};
    // Left empty on purpose: with no mesh shader it would otherwise be refused as an invalid
    // handle, so getting the lost error shows that the loss is checked first.
    const VeskMeshPipelineDesc mesh{};
    // Shared by the create calls and compared once after them, so a write by one of them would
    // show there.
    VeskHandle out = 5;
    EXPECT_EQ(ops->createRayTracingPipeline(device, &pipelineDesc, &out), VESK_ERROR_DEVICE_LOST);
    EXPECT_EQ(ops->createShaderBindingTable(device, pipeline, &out), VESK_ERROR_DEVICE_LOST);
    EXPECT_EQ(ops->updateShaderBindingTable(device, table, &tableDesc), VESK_ERROR_DEVICE_LOST);
    EXPECT_EQ(ops->createAccelerationStructure(device, &structureDesc, &out), VESK_ERROR_DEVICE_LOST);
    EXPECT_EQ(ops->writeAccelerationStructureInstances(device, instanceBuffer, 0, 1, &instance),
              VESK_ERROR_DEVICE_LOST);
    EXPECT_EQ(ops->createMeshPipeline(device, &mesh, &out), VESK_ERROR_DEVICE_LOST);
    EXPECT_EQ(out, 5u);
    // Destruction still works, and is how the caller cleans up.
    EXPECT_EQ(ops->destroyShaderBindingTable(device, table), VESK_SUCCESS);
    EXPECT_EQ(ops->destroyRayTracingPipeline(device, pipeline), VESK_SUCCESS);
    EXPECT_EQ(ops->destroyAccelerationStructure(device, topLevel), VESK_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Vulkan, LavapipeRayTracing, ::testing::Bool(), korvel::testing::validationName);

}  // namespace
