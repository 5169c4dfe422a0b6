/*
 * Creates and destroys ray-tracing pipelines. Creation validates the description, turns its
 * shaders into Vulkan stages and groups, creates the pipeline and then reads back one handle per
 * group into a heap array. That array and the pipeline belong together in one record, and a single
 * helper releases both, on failure as well as on normal destruction. The groups are laid out as
 * ray generation, miss, then hit, and the counts kept in the record are what locate a group's
 * handle later.
 */
#include "render/vesk/vulkan/ray_tracing_pipelines.h"

#include <new>
#include <vector>

namespace vesk::vulkan {

namespace {

// The shader stages and groups of a pipeline, built from its description.
class Groups {
public:
    // Groups keep the order in which general() and hit() are called. After either returns false
    // the contents are incomplete and must not be used.
    explicit Groups(Device& device) : device_(device) {}

    // A group of one shader; false when it is not live or has no entry point.
    bool general(const VeskShaderEntry& entry, VkShaderStageFlagBits stage) {
        auto group = newGroup(VK_RAY_TRACING_SHADER_GROUP_TYPE_GENERAL_KHR);
        // On failure the group is still appended with an unused shader; the caller gives up the
        // whole description, so it is not removed.
        group.generalShader = addStage(entry, stage);
        groups_.push_back(group);
        return group.generalShader != VK_SHADER_UNUSED_KHR;
    }

    // A hit group: of boxes when it has an intersection shader, else of triangles; each of its
    // shaders is optional, but one that is given must be live and have an entry point.
    bool hit(const VeskHitGroup& given) {
        auto group =
            newGroup(given.intersection.shader != 0 ? VK_RAY_TRACING_SHADER_GROUP_TYPE_PROCEDURAL_HIT_GROUP_KHR
                                                    : VK_RAY_TRACING_SHADER_GROUP_TYPE_TRIANGLES_HIT_GROUP_KHR);
        const auto optional = [&](const VeskShaderEntry& entry, VkShaderStageFlagBits stage, uint32_t* index) {
            // A shader handle of 0 means not given: the index keeps its unused value and the group
            // remains acceptable.
            if (entry.shader == 0) return true;
            *index = addStage(entry, stage);
            return *index != VK_SHADER_UNUSED_KHR;
        };
        // The group is stored before its shaders are added. The reference below stays valid
        // because addStage grows only stages_, never groups_.
        groups_.push_back(group);
        VkRayTracingShaderGroupCreateInfoKHR& kept = groups_.back();
        // Stops at the first shader that fails, so later ones are not added.
        return optional(given.closestHit, VK_SHADER_STAGE_CLOSEST_HIT_BIT_KHR, &kept.closestHitShader) &&
               optional(given.anyHit, VK_SHADER_STAGE_ANY_HIT_BIT_KHR, &kept.anyHitShader) &&
               optional(given.intersection, VK_SHADER_STAGE_INTERSECTION_BIT_KHR, &kept.intersectionShader);
    }

    // The vectors are handed out by reference and their data goes to Vulkan by pointer, so this
    // object must outlive the creation call and take no more groups before it.
    const std::vector<VkPipelineShaderStageCreateInfo>& stages() const { return stages_; }
    const std::vector<VkRayTracingShaderGroupCreateInfoKHR>& groups() const { return groups_; }

private:
    // Every index has to be marked unused explicitly, because 0 is a valid stage index and would
    // name the first shader.
    static VkRayTracingShaderGroupCreateInfoKHR newGroup(VkRayTracingShaderGroupTypeKHR type) {
        auto group =
            vkStruct<VkRayTracingShaderGroupCreateInfoKHR>(VK_STRUCTURE_TYPE_RAY_TRACING_SHADER_GROUP_CREATE_INFO_KHR);
        group.type = type;
        group.generalShader = VK_SHADER_UNUSED_KHR;
        group.closestHitShader = VK_SHADER_UNUSED_KHR;
        group.anyHitShader = VK_SHADER_UNUSED_KHR;
        group.intersectionShader = VK_SHADER_UNUSED_KHR;
        return group;
    }

    // Appends one stage and returns its index, or the unused marker when the shader is not live or
    // the entry name is null. Stages are not shared: a shader used by two groups appears twice.
    uint32_t addStage(const VeskShaderEntry& entry, VkShaderStageFlagBits stage) {
        const VkShaderModule* module = device_.shaders.lookup(entry.shader);
        if (module == nullptr || entry.entry == nullptr) return VK_SHADER_UNUSED_KHR;
        auto info = vkStruct<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
        info.stage = stage;
        info.module = *module;
        // Only the pointer is kept, so the caller's string must stay valid until the pipeline is
        // created.
        info.pName = entry.entry;
        stages_.push_back(info);
        return static_cast<uint32_t>(stages_.size() - 1);
    }

    Device& device_;
    // Groups refer to these by index, so the vector may move as it grows without breaking them.
    std::vector<VkPipelineShaderStageCreateInfo> stages_;
    std::vector<VkRayTracingShaderGroupCreateInfoKHR> groups_;
};

// The order fixes the group numbers. With one ray-generation shader, two miss shaders and three
// hit groups, the miss groups are 1 and 2 and the hit groups 3 to 5.
bool describeGroups(const VeskRayTracingPipelineDesc& desc, Groups* groups) {
    for (uint32_t i = 0; i < desc.rayGenerationCount; ++i)
        if (!groups->general(desc.rayGeneration[i], VK_SHADER_STAGE_RAYGEN_BIT_KHR)) return false;
    for (uint32_t i = 0; i < desc.missCount; ++i)
        if (!groups->general(desc.miss[i], VK_SHADER_STAGE_MISS_BIT_KHR)) return false;
    for (uint32_t i = 0; i < desc.hitGroupCount; ++i)
        if (!groups->hit(desc.hitGroups[i])) return false;
    return true;
}

// Also serves a record whose handle array could not be allocated, since delete[] accepts null.
void destroyPipeline(Device& device, const RayTracingPipelineRecord& record) {
    delete[] record.groupHandles;
    device.vk.vkDestroyPipeline(device.device, record.pipeline, nullptr);
}

}  // namespace

VeskResult createRayTracingPipeline(VeskDevice* object, const VeskRayTracingPipelineDesc* desc, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    if (!device.rayTracing) return VESK_ERROR_NOT_SUPPORTED;
    // A pipeline starts its rays from a ray-generation shader, so it needs one.
    if (desc == nullptr || out == nullptr || desc->rayGenerationCount == 0 || desc->rayGeneration == nullptr ||
        (desc->missCount > 0 && desc->miss == nullptr) || (desc->hitGroupCount > 0 && desc->hitGroups == nullptr) ||
        desc->maxRecursionDepth > device.rayTracingProperties.maxRayRecursionDepth)
        return VESK_ERROR_INVALID_HANDLE;
    const PipelineLayoutRecord* layout = device.pipelineLayouts.lookup(desc->layout);
    Groups groups(device);
    // Rejected before any Vulkan object exists, so there is nothing to release.
    if (layout == nullptr || !describeGroups(*desc, &groups)) return VESK_ERROR_INVALID_HANDLE;

    auto info = vkStruct<VkRayTracingPipelineCreateInfoKHR>(VK_STRUCTURE_TYPE_RAY_TRACING_PIPELINE_CREATE_INFO_KHR);
    // Vulkan requires this flag on a pipeline that is used with descriptor buffers.
    info.flags = VK_PIPELINE_CREATE_DESCRIPTOR_BUFFER_BIT_EXT;
    // The counts and pointers are read only now that every group is described; another push could
    // move the arrays.
    info.stageCount = static_cast<uint32_t>(groups.stages().size());
    info.pStages = groups.stages().data();
    info.groupCount = static_cast<uint32_t>(groups.groups().size());
    info.pGroups = groups.groups().data();
    info.maxPipelineRayRecursionDepth = desc->maxRecursionDepth;
    info.layout = layout->layout;
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (device.vk.vkCreateRayTracingPipelinesKHR(device.device, VK_NULL_HANDLE, VK_NULL_HANDLE, 1, &info, nullptr,
                                                 &pipeline) != VK_SUCCESS)
        return VESK_ERROR_BACKEND;
    // Handles are packed without padding, so group i starts at i times the handle size. Six groups
    // with 32-byte handles take 192 bytes.
    const size_t bytes = size_t{info.groupCount} * device.rayTracingProperties.shaderGroupHandleSize;
    // From here the record owns both the pipeline and the array, and each failure below has to
    // release them.
    const RayTracingPipelineRecord record{pipeline, desc->rayGenerationCount, desc->missCount, desc->hitGroupCount,
                                          new (std::nothrow) uint8_t[bytes]};
    if (record.groupHandles == nullptr) {
        destroyPipeline(device, record);
        return VESK_ERROR_OUT_OF_MEMORY;
    }
    if (device.vk.vkGetRayTracingShaderGroupHandlesKHR(device.device, pipeline, 0, info.groupCount, bytes,
                                                       record.groupHandles) != VK_SUCCESS) {
        destroyPipeline(device, record);
        return VESK_ERROR_BACKEND;
    }
    // The callback releases the pipeline together with its handles.
    return keepRecord(device.rayTracingPipelines, record, out, [&] { destroyPipeline(device, record); });
}

VeskResult destroyRayTracingPipeline(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    return releaseRecord(device.rayTracingPipelines, handle,
                         [&device](const RayTracingPipelineRecord& record) { destroyPipeline(device, record); });
}

// Goes straight to destroyPipeline for each record, not through releaseRecord, so no pipeline
// handle may be used afterwards.
void destroyRayTracingPipelineObjects(Device& device) {
    device.rayTracingPipelines.forEach(
        [&device](const RayTracingPipelineRecord& record) { destroyPipeline(device, record); });
}

}  // namespace vesk::vulkan
