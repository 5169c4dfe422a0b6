// Acceleration structures on lavapipe: a one-triangle bottom level inside a top level is sized,
// made, built in its pass and cloned; bad descriptions and handles never reach Vulkan.
#include <gtest/gtest.h>

#include "render/vesk/vesk_ops.h"
#include "tests/render/vesk/structure_scene.h"

namespace {

using LavapipeStructures = korvel::testing::LavapipeScene;

// Each test starts from the fixture's valid scene, a triangle in a bottom level placed by an
// instance in a top level, and either records it for real or changes one detail of a copy and
// expects a refusal. makeScene() comes first because the descriptions and handles come from it,
// and commandsOnMainQueue() precedes any recording. The full path runs from the size query through
// creation, recorded builds and a clone to a submission that is waited for.
TEST_P(LavapipeStructures, AOneTriangleBottomLevelInATopLevelIsBuiltAndCloned) {
    makeScene();
    commandsOnMainQueue();
    VeskAccelerationStructureSizes sizes{};
    ASSERT_EQ(ops->getAccelerationStructureBuildSizes(device, &top, &sizes), VESK_SUCCESS);
    // The clone gets the structure size that the top level's own build asks for, so it has room
    // for an exact copy.
    const VeskAccelerationStructureDesc cloneDesc{VESK_ACCELERATION_STRUCTURE_TOP_LEVEL, sizes.structureSize};
    VeskHandle clone = 0;
    ASSERT_EQ(ops->createAccelerationStructure(device, &cloneDesc, &clone), VESK_SUCCESS);
    // Nothing is built yet, so there is nothing to copy.
    EXPECT_EQ(ops->cmdCopyAccelerationStructure(device, commands, topLevel, clone, VESK_COPY_MODE_CLONE),
              VESK_ERROR_INVALID_HANDLE);

    ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
    // The builds must be recorded before the copy. The same copy was refused above and is accepted
    // below although nothing has been submitted yet, so a structure counts as built once its build
    // is recorded.
    recordBuilds(commands);
    ASSERT_EQ(ops->cmdBeginAccelerationStructurePass(device, commands, nullptr), VESK_SUCCESS);
    ASSERT_EQ(ops->cmdCopyAccelerationStructure(device, commands, topLevel, clone, VESK_COPY_MODE_CLONE), VESK_SUCCESS);
    // Compaction needs a source built to allow it.
    EXPECT_EQ(ops->cmdCopyAccelerationStructure(device, commands, topLevel, clone, VESK_COPY_MODE_COMPACT),
              VESK_ERROR_INVALID_HANDLE);
    ASSERT_EQ(ops->cmdEndAccelerationStructurePass(device, commands, nullptr), VESK_SUCCESS);
    ASSERT_EQ(veskEndCommandBuffer(device, commands), VESK_SUCCESS);
    // The submitted commands still use the clone, so it may be destroyed only after the wait.
    submitAndWait(queue, commands, timeline);

    EXPECT_EQ(ops->destroyAccelerationStructure(device, clone), VESK_SUCCESS);
    // The first destroy retired the handle, so a second one is refused as an invalid handle.
    EXPECT_EQ(ops->destroyAccelerationStructure(device, clone), VESK_ERROR_INVALID_HANDLE);
}

// Each case takes a valid build description, spoils it in one respect and passes it to both the
// build command and the size query. Add new cases the same way, with a single fault each, or a
// refusal no longer shows which check caused it.
TEST_P(LavapipeStructures, BadBuildDescriptionsGiveTwentyFourBeforeVulkan) {
    makeScene();
    commandsOnMainQueue();
    VeskHandle hostOnly = 0, small = 0;
    // Carries storage usage but not build-input usage, for the case of a vertex buffer that lacks
    // it.
    ASSERT_EQ(makeBuffer(36, VESK_MEMORY_KIND_UPLOAD, VESK_BUFFER_USAGE_STORAGE, &hostOnly), VESK_SUCCESS);
    // Serves two cases: it is too short for one triangle's 32-bit indices, 3 * 4 = 12 bytes
    // against 8, and it has no storage usage, so it cannot be scratch memory either.
    ASSERT_EQ(makeBuffer(8, VESK_MEMORY_KIND_UPLOAD, VESK_BUFFER_USAGE_ACCELERATION_STRUCTURE_INPUT, &small),
              VESK_SUCCESS);
    struct Case {
        const char* what;
        bool top;
        // The lambdas capture nothing, which lets them convert to this plain function pointer. A
        // handle known only at run time therefore reaches them through the with field.
        void (*spoil)(VeskAccelerationStructureBuildDesc&, VeskAccelerationStructureGeometry&, VeskHandle);
        VeskHandle with;
        bool sizesToo;  // the size query sees the fault as well
    };
    using Build = VeskAccelerationStructureBuildDesc;
    using Geometry = VeskAccelerationStructureGeometry;
    // Cases marked true have faults in the shape of the build, which the size query needs too.
    // Those marked false concern buffers, structures, offsets or build history, and there the
    // query still succeeds.
    const Case cases[] = {
        {"type 2", false, [](Build& b, Geometry&, VeskHandle) { b.type = 2; }, 0, true},
        {"mode 2", false, [](Build& b, Geometry&, VeskHandle) { b.mode = 2; }, 0, true},
        {"unknown build flag", false, [](Build& b, Geometry&, VeskHandle) { b.flags = 32; }, 0, true},
        {"fast trace and fast build", false, [](Build& b, Geometry&, VeskHandle) { b.flags = 12; }, 0, true},
        {"no geometries", false, [](Build& b, Geometry&, VeskHandle) { b.geometryCount = 0; }, 0, true},
        {"geometry type 2", false, [](Build&, Geometry& g, VeskHandle) { g.type = 2; }, 0, true},
        {"unknown geometry flag", false, [](Build&, Geometry& g, VeskHandle) { g.flags = 4; }, 0, true},
        {"uint vertex format", false, [](Build&, Geometry& g, VeskHandle) { g.vertexFormat = 25; }, 0, true},
        {"stride off the components", false, [](Build&, Geometry& g, VeskHandle) { g.vertexStride = 10; }, 0, true},
        {"index type 3", false, [](Build&, Geometry& g, VeskHandle) { g.indexType = 3; }, 0, true},
        {"more triangles than vertices", false, [](Build&, Geometry& g, VeskHandle) { g.primitiveCount = 2; }, 0, true},
        {"box stride off eight", false,
         [](Build&, Geometry& g, VeskHandle) {
             g.type = VESK_GEOMETRY_BOXES;
             // 28 is a multiple of 4 but not of 8, so it fails only the stricter rule for boxes.
             g.vertexStride = 28;
         },
         0, true},
        {"stale vertex buffer", false, [](Build&, Geometry& g, VeskHandle) { g.vertexBuffer = 0x7F01; }, 0, false},
        {"vertex buffer without input usage", false, [](Build&, Geometry& g, VeskHandle h) { g.vertexBuffer = h; },
         hostOnly, false},
        {"vertices past the buffer", false, [](Build&, Geometry& g, VeskHandle) { g.vertexOffset = 4; }, 0, false},
        {"stale index buffer", false,
         [](Build&, Geometry& g, VeskHandle) {
             // An index type is set along with the handle so that the geometry counts as indexed
             // and its index buffer matters.
             g.indexType = 1;
             g.indexBuffer = 0x7F01;
         },
         0, false},
        {"indices past the buffer", false,
         [](Build&, Geometry& g, VeskHandle h) {
             g.indexType = 2;
             g.indexBuffer = h;
         },
         small, false},
        {"stale destination", false, [](Build& b, Geometry&, VeskHandle) { b.destination = 0x7F01; }, 0, false},
        {"top level into a bottom one", true, [](Build& b, Geometry&, VeskHandle h) { b.destination = h; }, bottomLevel,
         false},
        {"stale scratch", false, [](Build& b, Geometry&, VeskHandle) { b.scratchBuffer = 0x7F01; }, 0, false},
        {"scratch without storage usage", false, [](Build& b, Geometry&, VeskHandle h) { b.scratchBuffer = h; }, small,
         false},
        {"scratch past its buffer", false, [](Build& b, Geometry&, VeskHandle) { b.scratchOffset = 1u << 20; }, 0,
         false},
        {"update of a structure never built", false,
         [](Build& b, Geometry&, VeskHandle) {
             b.mode = VESK_BUILD_MODE_UPDATE;
             // Updating in place is a legal form, so what is wrong here is only that the structure
             // has never been built.
             b.source = b.destination;
         },
         0, false},
        {"stale instance buffer", true, [](Build& b, Geometry&, VeskHandle) { b.instanceBuffer = 0x7F01; }, 0, false},
        {"instances past their buffer", true, [](Build& b, Geometry&, VeskHandle) { b.instanceCount = 2; }, 0, false},
        {"instances off sixteen bytes", true, [](Build& b, Geometry&, VeskHandle) { b.instanceOffset = 8; }, 0, false},
    };
    ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
    for (const Case& c : cases) {
        // Both descriptions are copied afresh for each case, so one case's fault cannot leak into
        // the next.
        Build build = c.top ? top : bottom;
        Geometry geometry = triangle;
        // This has to come before spoil: the bottom-level build must point at the local geometry,
        // or changes to it would go unseen. A top level takes instances and has no geometries.
        build.geometries = c.top ? nullptr : &geometry;
        c.spoil(build, geometry, c.with);
        EXPECT_EQ(ops->cmdBuildAccelerationStructures(device, commands, &build), VESK_ERROR_INVALID_HANDLE) << c.what;
        VeskAccelerationStructureSizes sizes{7, 7, 7};
        EXPECT_EQ(ops->getAccelerationStructureBuildSizes(device, &build, &sizes),
                  c.sizesToo ? VESK_ERROR_INVALID_HANDLE : VESK_SUCCESS)
            << c.what;
    }
    // Ending succeeds, so the refused builds have left the command buffer usable.
    ASSERT_EQ(veskEndCommandBuffer(device, commands), VESK_SUCCESS);
}

TEST_P(LavapipeStructures, BadCreationsInstancesAndStructureWritesGiveTwentyFour) {
    makeScene();
    VeskHandle structure = 5;
    // One description has a type that is neither bottom nor top level, the other a size of zero.
    const VeskAccelerationStructureDesc badType{2, 4096}, empty{VESK_ACCELERATION_STRUCTURE_TOP_LEVEL, 0};
    EXPECT_EQ(ops->createAccelerationStructure(device, &badType, &structure), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(ops->createAccelerationStructure(device, &empty, &structure), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(ops->createAccelerationStructure(device, nullptr, &structure), VESK_ERROR_INVALID_HANDLE);
    // A refused creation leaves the caller's handle as it was.
    EXPECT_EQ(structure, 5u);

    struct InstanceCase {
        const char* what;
        VeskHandle buffer;
        uint64_t offset;
        uint32_t count;
        VeskAccelerationStructureInstance instance;
    };
    const VeskAccelerationStructureInstance good = instance;
    VeskAccelerationStructureInstance ofTop = good, staleStructure = good, fifthFlag = good;
    ofTop.structure = topLevel;
    staleStructure.structure = 0x7F01;
    // The flags sit in the top byte above a 24-bit table offset. Four flags take the values 1, 2,
    // 4 and 8, so 16 is the first bit beyond them.
    fifthFlag.tableOffsetAndFlags = 16u << 24;
    // The offset of 16 is aligned, so only the range is wrong there. The offset of 8 comes with a
    // count of 0, which shows that alignment is checked even when there is nothing to write.
    const InstanceCase instanceCases[] = {
        {"stale buffer", 0x7F01, 0, 1, good},
        {"past the buffer", instanceBuffer, 16, 1, good},
        {"off sixteen bytes", instanceBuffer, 8, 0, good},
        {"a top level inside", instanceBuffer, 0, 1, ofTop},
        {"stale structure", instanceBuffer, 0, 1, staleStructure},
        {"a fifth flag bit", instanceBuffer, 0, 1, fifthFlag},
    };
    for (const InstanceCase& c : instanceCases)
        EXPECT_EQ(ops->writeAccelerationStructureInstances(device, c.buffer, c.offset, c.count, &c.instance),
                  VESK_ERROR_INVALID_HANDLE)
            << c.what;

    // Descriptor sets take top-level structures only.
    const VeskDescriptorBinding binding{0, 16, 0x100, 0};
    const VeskDescriptorSetLayoutDesc layoutDesc{1, &binding, 0};
    VeskHandle layout = 0, heap = 0, set = 0;
    ASSERT_EQ(veskCreateDescriptorSetLayout(device, &layoutDesc, &layout), VESK_SUCCESS);
    const VeskDescriptorHeapDesc heapDesc{1, 0};
    ASSERT_EQ(veskCreateDescriptorHeap(device, &heapDesc, &heap), VESK_SUCCESS);
    const VeskDescriptorSetDesc setDesc{layout, heap, 0, nullptr};
    ASSERT_EQ(veskAllocateDescriptorSet(device, &setDesc, &set), VESK_SUCCESS);
    // One handle is live but of the wrong level, the other names no structure at all.
    for (VeskHandle refused : {bottomLevel, VeskHandle{0x7F01}}) {
        const VeskDescriptorWrite write{0, 0, refused, 0, {0, 0}};
        EXPECT_EQ(veskUpdateDescriptorSet(device, set, 1, &write), VESK_ERROR_INVALID_HANDLE) << refused;
    }
    // The same write with a top level succeeds, which shows that the refusals above came from the
    // structure and not from the layout, heap or set.
    const VeskDescriptorWrite write{0, 0, topLevel, 0, {0, 0}};
    EXPECT_EQ(veskUpdateDescriptorSet(device, set, 1, &write), VESK_SUCCESS);
    EXPECT_EQ(ops->destroyAccelerationStructure(device, 0x7F01), VESK_ERROR_INVALID_HANDLE);
}

INSTANTIATE_TEST_SUITE_P(Vulkan, LavapipeStructures, ::testing::Bool(), korvel::testing::validationName);

}  // namespace
