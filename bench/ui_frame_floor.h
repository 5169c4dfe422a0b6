// The floor of a UI frame on this driver: raw Vulkan through volk drawing a UI mesh off screen
// with the hub's UI shader pair in one pipeline, one descriptor set and one indexed draw, the
// mesh written into host-visible buffers every frame, then submitting and waiting.
#pragma once

#define VK_NO_PROTOTYPES
#include <volk.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/image/image.h"
#include "render/ui/ui_mesh.h"

namespace korvel::bench {

// A zeroed Vulkan structure of the given type.
template <class T>
T vkStruct(VkStructureType type, const void* next = nullptr) {
    // Value initialisation zeroes all the fields a caller does not set, and the code below leans
    // on that for its unset flags, counts and pointers. T and the type value are not checked
    // against each other, so a caller has to name the matching pair.
    T structure{};
    structure.sType = type;
    // pNext is a plain void* in some structures and const void* in others; dropping the const lets
    // one template fill both.
    structure.pNext = const_cast<void*>(next);
    return structure;
}

// Owns every Vulkan object it needs, from instance to pipeline, and draws into one off-screen
// target of fixed size. All work goes through one command buffer, one queue and one fence, and
// each submission is awaited before the next recording starts. That is why a single set of buffers
// can be rewritten every frame without a copy per frame in flight. An instance therefore handles
// one call at a time.
class UiFrameFloor {
public:
    UiFrameFloor(const std::filesystem::path& assets, const Image& atlas, uint32_t width, uint32_t height)
        : width_(width), height_(height) {
        // The order of these steps matters: images and buffers need the device, the descriptor set
        // stores the atlas view, and the pipeline layout is built from the descriptor set layout.
        // The global Vulkan entry points have to be loaded before makeDevice creates the instance.
        check(volkInitialize(), "volkInitialize");
        makeDevice();
        makeTarget();
        makeAtlas(atlas);
        makeDescriptors();
        makePipeline(assets);
    }

    // Tears down users before what they use: pipeline before layout, views before images, and
    // everything made from the device before the device itself. The descriptor set and the command
    // buffer have no call of their own because destroying their pools frees them.
    ~UiFrameFloor() {
        vk_.vkDeviceWaitIdle(device_);
        vk_.vkDestroyPipeline(device_, pipeline_, nullptr);
        vk_.vkDestroyPipelineLayout(device_, pipelineLayout_, nullptr);
        vk_.vkDestroyDescriptorPool(device_, pool_, nullptr);
        vk_.vkDestroyDescriptorSetLayout(device_, setLayout_, nullptr);
        vk_.vkDestroySampler(device_, sampler_, nullptr);
        vk_.vkDestroyImageView(device_, atlasView_, nullptr);
        vk_.vkDestroyImageView(device_, targetView_, nullptr);
        // destroy skips a buffer that was never made, which is the case for readback_ when
        // lastFrame was not called.
        for (Buffer* b : {&globals_, &vertices_, &indices_, &readback_}) destroy(*b);
        for (Image2d* i : {&atlas_, &target_}) {
            vk_.vkDestroyImage(device_, i->image, nullptr);
            vk_.vkFreeMemory(device_, i->memory, nullptr);
        }
        vk_.vkDestroyFence(device_, fence_, nullptr);
        vk_.vkDestroyCommandPool(device_, commandPool_, nullptr);
        vk_.vkDestroyDevice(device_, nullptr);
        vkDestroyInstance(instance_, nullptr);
    }

    // The members are raw handles that the destructor releases, so a copy would release the same
    // objects a second time.
    UiFrameFloor(const UiFrameFloor&) = delete;
    UiFrameFloor& operator=(const UiFrameFloor&) = delete;

    // One whole frame: the mesh written, the pass recorded and submitted, and its end awaited.
    void frame(const UiMesh& mesh) {
        // The previous submission was awaited, so the GPU no longer reads these buffers and they
        // can be overwritten or even replaced by larger ones here.
        write(vertices_, mesh.vertices.data(), mesh.vertices.size() * sizeof(UiVertex),
              VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
        write(indices_, mesh.indices.data(), mesh.indices.size() * sizeof(uint32_t), VK_BUFFER_USAGE_INDEX_BUFFER_BIT);
        begin();
        // UNDEFINED as the old layout discards the previous frame's pixels, which the clear below
        // replaces anyway. It also lets the first frame and later ones share this line, although
        // the target is left in TRANSFER_SRC layout after a frame. No earlier access needs waiting
        // for, hence the source mask of 0.
        barrier(target_.image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, 0,
                VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
        auto colour = vkStruct<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
        colour.imageView = targetView_;
        colour.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        // clearValue stays zeroed, so each frame starts from transparent black.
        colour.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
        colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        auto rendering = vkStruct<VkRenderingInfo>(VK_STRUCTURE_TYPE_RENDERING_INFO);
        rendering.renderArea = {{0, 0}, {width_, height_}};
        rendering.layerCount = 1;
        rendering.colorAttachmentCount = 1;
        rendering.pColorAttachments = &colour;
        vk_.vkCmdBeginRendering(commands_, &rendering);
        // The pipeline declares viewport and scissor as dynamic and holds no values for them, so
        // both must be set in each recording before the draw.
        const VkViewport viewport{0, 0, float(width_), float(height_), 0, 1};
        vk_.vkCmdSetViewport(commands_, 0, 1, &viewport);
        const VkRect2D scissor{{0, 0}, {width_, height_}};
        vk_.vkCmdSetScissor(commands_, 0, 1, &scissor);
        vk_.vkCmdBindPipeline(commands_, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline_);
        vk_.vkCmdBindDescriptorSets(commands_, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelineLayout_, 0, 1, &set_, 0,
                                    nullptr);
        const VkDeviceSize offset = 0;
        vk_.vkCmdBindVertexBuffers(commands_, 0, 1, &vertices_.buffer, &offset);
        vk_.vkCmdBindIndexBuffer(commands_, indices_.buffer, 0, VK_INDEX_TYPE_UINT32);
        // The whole mesh goes out in a single draw with the scissor at full target size, so
        // nothing here splits it by clip area or texture.
        vk_.vkCmdDrawIndexed(commands_, static_cast<uint32_t>(mesh.indices.size()), 1, 0, 0, 0);
        vk_.vkCmdEndRendering(commands_);
        // Leaves the target ready to be copied from, so that lastFrame can read it without a
        // transition of its own. Removing this would break lastFrame's copy, which names
        // TRANSFER_SRC_OPTIMAL as the current layout.
        barrier(target_.image, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_ACCESS_TRANSFER_READ_BIT,
                VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
        submitAndWait();
    }

    // The last frame's pixels as R, G, B, A rows, to show that the floor draws what the renderer draws.
    Image lastFrame() {
        // Needs an earlier call to frame, which fills the target and leaves it in the layout the
        // copy expects. Widening before the multiplication keeps the product in 64 bits: 1920 by
        // 1080 gives 8,294,400 bytes, for which ensure makes a buffer of 8,388,608.
        const VkDeviceSize bytes = VkDeviceSize(width_) * height_ * 4;
        ensure(readback_, bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
        begin();
        // A row length and image height of 0 mean tightly packed rows, so the buffer has the same
        // layout as the rgba vector it is copied into.
        const VkBufferImageCopy copy{0, 0, 0, {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1}, {0, 0, 0}, {width_, height_, 1}};
        vk_.vkCmdCopyImageToBuffer(commands_, target_.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, readback_.buffer, 1,
                                   &copy);
        submitAndWait();
        Image out{int(width_), int(height_), std::vector<unsigned char>(bytes)};
        std::memcpy(out.rgba.data(), readback_.mapped, bytes);
        // The target stores B, G, R, A, so swapping bytes 0 and 2 of each pixel gives R, G, B, A:
        // 10, 20, 30, 255 becomes 30, 20, 10, 255.
        for (std::size_t i = 0; i < out.rgba.size(); i += 4) std::swap(out.rgba[i], out.rgba[i + 2]);
        return out;
    }

private:
    // A buffer with its own memory allocation. A capacity of 0 marks one that is not ready for
    // use, and mapped stays valid until the memory is freed. There is no destructor, so whoever
    // holds one has to pass it to destroy.
    struct Buffer {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        VkDeviceSize capacity = 0;
        void* mapped = nullptr;
    };
    // An image with its own memory. Its view is kept apart, in targetView_ or atlasView_, and has
    // to be destroyed first.
    struct Image2d {
        VkImage image = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
    };

    // Anything but VK_SUCCESS throws, including positive status codes such as VK_INCOMPLETE. That
    // is why the device listing in makeDevice tests its result itself.
    static void check(VkResult result, const char* call) {
        if (result != VK_SUCCESS) throw std::runtime_error(std::string(call) + " failed: " + std::to_string(result));
    }

    // Creates the instance, picks the device and makes the queue, command pool, command buffer and
    // fence that all later work shares.
    void makeDevice() {
        auto application = vkStruct<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
        application.apiVersion = VK_API_VERSION_1_3;
        auto instanceInfo = vkStruct<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
        instanceInfo.pApplicationInfo = &application;
        check(vkCreateInstance(&instanceInfo, nullptr, &instance_), "vkCreateInstance");
        // Loads the instance-level functions only. Device-level calls go through the vk_ table
        // filled further down, which calls the driver's functions for this device directly instead
        // of through the loader's dispatch.
        volkLoadInstanceOnly(instance_);
        // The count goes in as the room in physical_, one handle, and comes back as the number
        // written, so 0 means that no device was found.
        uint32_t count = 1;
        // VK_INCOMPLETE is fine: the driver file names one driver and its first device is used.
        const VkResult listed = vkEnumeratePhysicalDevices(instance_, &count, &physical_);
        if (count == 0 || (listed != VK_SUCCESS && listed != VK_INCOMPLETE))
            throw std::runtime_error("No Vulkan device.");
        const float priority = 1;
        // The family index stays at its zeroed value, family 0, and must agree with the family
        // given to vkGetDeviceQueue below. This queue takes the drawing as well as the copies.
        auto queueInfo = vkStruct<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
        queueInfo.queueCount = 1;
        queueInfo.pQueuePriorities = &priority;
        auto features13 =
            vkStruct<VkPhysicalDeviceVulkan13Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES);
        // Dynamic rendering has to be switched on for vkCmdBeginRendering and for a pipeline
        // without a render pass. The features reach the device through the pNext chain of the
        // create info.
        features13.dynamicRendering = VK_TRUE;
        auto deviceInfo = vkStruct<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO, &features13);
        deviceInfo.queueCreateInfoCount = 1;
        deviceInfo.pQueueCreateInfos = &queueInfo;
        check(vkCreateDevice(physical_, &deviceInfo, nullptr, &device_), "vkCreateDevice");
        volkLoadDeviceTable(&vk_, device_);
        vk_.vkGetDeviceQueue(device_, 0, 0, &queue_);
        // Made without the flag for resetting single command buffers, so begin resets the whole
        // pool instead.
        auto poolInfo = vkStruct<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
        check(vk_.vkCreateCommandPool(device_, &poolInfo, nullptr, &commandPool_), "vkCreateCommandPool");
        auto allocate = vkStruct<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
        allocate.commandPool = commandPool_;
        allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocate.commandBufferCount = 1;
        check(vk_.vkAllocateCommandBuffers(device_, &allocate, &commands_), "vkAllocateCommandBuffers");
        // The fence starts unsignalled, as vkQueueSubmit requires, and submitAndWait puts it back
        // into that state after each use.
        auto fenceInfo = vkStruct<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
        check(vk_.vkCreateFence(device_, &fenceInfo, nullptr, &fence_), "vkCreateFence");
    }

    // Returns the first memory type that the resource allows and that has all the wanted
    // properties. Bit i of allowed stands for type i: with allowed 6 (binary 110), type 0 is
    // skipped and types 1 and 2 are tried in that order. Throws when none fits.
    uint32_t memoryType(uint32_t allowed, VkMemoryPropertyFlags wanted) const {
        VkPhysicalDeviceMemoryProperties properties;
        vkGetPhysicalDeviceMemoryProperties(physical_, &properties);
        for (uint32_t i = 0; i < properties.memoryTypeCount; ++i)
            if ((allowed & (1u << i)) && (properties.memoryTypes[i].propertyFlags & wanted) == wanted) return i;
        throw std::runtime_error("No suitable Vulkan memory type.");
    }

    // Makes one allocation for one resource, so callers bind at offset 0. The caller owns the
    // memory and frees it together with its buffer or image.
    VkDeviceMemory allocate(const VkMemoryRequirements& needs, VkMemoryPropertyFlags wanted) {
        auto info = vkStruct<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
        info.allocationSize = needs.size;
        info.memoryTypeIndex = memoryType(needs.memoryTypeBits, wanted);
        VkDeviceMemory memory = VK_NULL_HANDLE;
        check(vk_.vkAllocateMemory(device_, &info, nullptr, &memory), "vkAllocateMemory");
        return memory;
    }

    // Does nothing for a buffer that was never made. Freeing the memory also ends its mapping, and
    // the reset puts capacity back to 0, so a later ensure builds the buffer afresh. The GPU must
    // have finished with it.
    void destroy(Buffer& b) {
        if (b.buffer == VK_NULL_HANDLE) return;
        vk_.vkDestroyBuffer(device_, b.buffer, nullptr);
        vk_.vkFreeMemory(device_, b.memory, nullptr);
        b = {};
    }

    // A host-visible, coherent, persistently mapped buffer of at least the given size.
    void ensure(Buffer& b, VkDeviceSize bytes, VkBufferUsageFlags usage) {
        // A large enough buffer is kept as it is and usage is then ignored, so each Buffer has to
        // be used with the same usage throughout. Growing replaces the buffer and loses its
        // contents, along with the old handle and mapped pointer.
        if (b.capacity >= bytes) return;
        destroy(b);
        // Rounding up to a power of two keeps a slowly growing mesh from reallocating every frame.
        // 1,000 vertices of 48 bytes need 48,000 bytes and get 65,536, which holds up to 1,365
        // vertices.
        VkDeviceSize capacity = 1;
        while (capacity < bytes) capacity *= 2;
        auto info = vkStruct<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
        info.size = capacity;
        info.usage = usage;
        check(vk_.vkCreateBuffer(device_, &info, nullptr, &b.buffer), "vkCreateBuffer");
        VkMemoryRequirements needs;
        vk_.vkGetBufferMemoryRequirements(device_, b.buffer, &needs);
        // Coherent memory makes the plain memcpy in write enough, with no flush of the mapped
        // range before submitting.
        b.memory = allocate(needs, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
        check(vk_.vkBindBufferMemory(device_, b.buffer, b.memory, 0), "vkBindBufferMemory");
        check(vk_.vkMapMemory(device_, b.memory, 0, VK_WHOLE_SIZE, 0, &b.mapped), "vkMapMemory");
        // Set last, so a buffer whose creation threw halfway keeps capacity 0. It is not taken for
        // ready, and the next ensure releases what was made of it.
        b.capacity = capacity;
    }

    // Always copies to the start of the buffer. The mapped pointer is read after ensure because
    // growing changes it.
    void write(Buffer& b, const void* bytes, std::size_t length, VkBufferUsageFlags usage) {
        ensure(b, length, usage);
        std::memcpy(b.mapped, bytes, length);
    }

    // Makes a single-level, single-layer image in device-local memory, and its view through the
    // last parameter. The image starts in UNDEFINED layout, so its first use needs a barrier from
    // there. The caller owns image, memory and view.
    Image2d makeImage(VkFormat format, uint32_t w, uint32_t h, VkImageUsageFlags usage, VkImageView* view) {
        auto info = vkStruct<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
        info.imageType = VK_IMAGE_TYPE_2D;
        info.format = format;
        info.extent = {w, h, 1};
        info.mipLevels = 1;
        info.arrayLayers = 1;
        info.samples = VK_SAMPLE_COUNT_1_BIT;
        info.tiling = VK_IMAGE_TILING_OPTIMAL;
        info.usage = usage;
        Image2d made;
        check(vk_.vkCreateImage(device_, &info, nullptr, &made.image), "vkCreateImage");
        VkMemoryRequirements needs;
        vk_.vkGetImageMemoryRequirements(device_, made.image, &needs);
        made.memory = allocate(needs, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
        check(vk_.vkBindImageMemory(device_, made.image, made.memory, 0), "vkBindImageMemory");
        auto viewInfo = vkStruct<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
        viewInfo.image = made.image;
        viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
        viewInfo.format = format;
        viewInfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        check(vk_.vkCreateImageView(device_, &viewInfo, nullptr, view), "vkCreateImageView");
        return made;
    }

    void makeTarget() {
        // The pipeline is built for this same format in makePipeline, and lastFrame relies on its
        // byte order; all three have to change together.
        target_ = makeImage(VK_FORMAT_B8G8R8A8_UNORM, width_, height_,
                            VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT, &targetView_);
    }

    // Resetting the pool takes back the command buffer's previous recording, which is allowed only
    // once the GPU has finished with it. The wait in submitAndWait ensures that, so every begin
    // must be paired with a submitAndWait.
    void begin() {
        check(vk_.vkResetCommandPool(device_, commandPool_, 0), "vkResetCommandPool");
        auto info = vkStruct<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
        info.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        check(vk_.vkBeginCommandBuffer(commands_, &info), "vkBeginCommandBuffer");
    }

    // Blocks without a time limit until the GPU is done. On return the buffers used may be
    // rewritten or destroyed, and the fence is unsignalled again for the next submission.
    void submitAndWait() {
        check(vk_.vkEndCommandBuffer(commands_), "vkEndCommandBuffer");
        auto submit = vkStruct<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &commands_;
        check(vk_.vkQueueSubmit(queue_, 1, &submit, fence_), "vkQueueSubmit");
        check(vk_.vkWaitForFences(device_, 1, &fence_, VK_TRUE, UINT64_MAX), "vkWaitForFences");
        check(vk_.vkResetFences(device_, 1, &fence_), "vkResetFences");
    }

    // Records a layout change of a whole colour image. Writes of the kind in before, made in the
    // source stages, become visible to accesses of the kind in after, in the destination stages.
    // It has to be called between begin and submitAndWait.
    void barrier(VkImage image, VkImageLayout from, VkImageLayout to, VkAccessFlags before, VkAccessFlags after,
                 VkPipelineStageFlags sourceStages, VkPipelineStageFlags destinationStages) {
        auto b = vkStruct<VkImageMemoryBarrier>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER);
        b.srcAccessMask = before;
        b.dstAccessMask = after;
        b.oldLayout = from;
        b.newLayout = to;
        // Work stays on one queue, so no ownership moves between families. IGNORED says so
        // explicitly, since 0 is a real family index.
        b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        b.image = image;
        b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vk_.vkCmdPipelineBarrier(commands_, sourceStages, destinationStages, 0, 0, nullptr, 0, nullptr, 1, &b);
    }

    // The atlas as RGBA8 unorm, copied in once through a staging buffer and left for sampling.
    void makeAtlas(const Image& atlas) {
        const auto w = static_cast<uint32_t>(atlas.width);
        const auto h = static_cast<uint32_t>(atlas.height);
        atlas_ = makeImage(VK_FORMAT_R8G8B8A8_UNORM, w, h, VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                           &atlasView_);
        Buffer staging;
        // The copy below reads width times height times 4 bytes, so atlas.rgba has to hold that
        // many.
        write(staging, atlas.rgba.data(), atlas.rgba.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
        begin();
        barrier(atlas_.image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0,
                VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
        const VkBufferImageCopy copy{0, 0, 0, {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1}, {0, 0, 0}, {w, h, 1}};
        vk_.vkCmdCopyBufferToImage(commands_, staging.buffer, atlas_.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                                   &copy);
        // Makes the copied texels visible to the fragment shader and moves the image to the layout
        // named in the descriptor set. The atlas stays in that layout, so frame needs no barrier
        // for it.
        barrier(atlas_.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
        submitAndWait();
        // Possible only after the wait, because the copy reads from this buffer until the
        // submission ends.
        destroy(staging);
    }

    // The constant block (the UI pass reads its viewport only), the atlas and the sampler in one set.
    void makeDescriptors() {
        float globals[1040 / 4] = {};
        // The viewport values start at float 60, which is byte 240 of the block. They hold the
        // reciprocals of width and height, twice: for 1920 by 1080 about 0.00052, 0.00093,
        // 0.00052, 0.00093. The rest of the block stays zero.
        float* viewport = globals + 3 * 16 + 3 * 4;
        viewport[0] = viewport[2] = 1.0f / float(width_);
        viewport[1] = viewport[3] = 1.0f / float(height_);
        // Written once, since the target size never changes. The descriptor set below stores this
        // buffer's handle, so globals_ must not be regrown afterwards without updating the set.
        write(globals_, globals, sizeof globals, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT);
        // The address modes are left at zero, which is repeat, and maxLod at 0, which matches an
        // atlas with a single mip level.
        auto samplerInfo = vkStruct<VkSamplerCreateInfo>(VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO);
        samplerInfo.magFilter = VK_FILTER_LINEAR;
        samplerInfo.minFilter = VK_FILTER_LINEAR;
        samplerInfo.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
        samplerInfo.maxAnisotropy = 1;
        check(vk_.vkCreateSampler(device_, &samplerInfo, nullptr, &sampler_), "vkCreateSampler");
        // Image and sampler are separate bindings, so the shaders have to declare them as a
        // texture and a sampler and not as one combined object. Entry i has binding number i,
        // which the loop over writes depends on.
        const VkDescriptorSetLayoutBinding bindings[3] = {
            {0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT,
             nullptr},
            {1, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
            {2, VK_DESCRIPTOR_TYPE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr}};
        auto layoutInfo =
            vkStruct<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
        layoutInfo.bindingCount = 3;
        layoutInfo.pBindings = bindings;
        check(vk_.vkCreateDescriptorSetLayout(device_, &layoutInfo, nullptr, &setLayout_),
              "vkCreateDescriptorSetLayout");
        const VkDescriptorPoolSize sizes[3] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1},
                                               {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1},
                                               {VK_DESCRIPTOR_TYPE_SAMPLER, 1}};
        auto poolInfo = vkStruct<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
        poolInfo.maxSets = 1;
        poolInfo.poolSizeCount = 3;
        poolInfo.pPoolSizes = sizes;
        check(vk_.vkCreateDescriptorPool(device_, &poolInfo, nullptr, &pool_), "vkCreateDescriptorPool");
        auto allocate = vkStruct<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
        allocate.descriptorPool = pool_;
        allocate.descriptorSetCount = 1;
        allocate.pSetLayouts = &setLayout_;
        check(vk_.vkAllocateDescriptorSets(device_, &allocate, &set_), "vkAllocateDescriptorSets");
        const VkDescriptorBufferInfo buffer{globals_.buffer, 0, 1040};
        const VkDescriptorImageInfo image{VK_NULL_HANDLE, atlasView_, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
        const VkDescriptorImageInfo sampler{sampler_, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
        VkWriteDescriptorSet writes[3] = {};
        // vkStruct zeroes the whole entry, so the buffer and image pointers have to be set after
        // this loop.
        for (uint32_t i = 0; i < 3; ++i) {
            writes[i] = vkStruct<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
            writes[i].dstSet = set_;
            writes[i].dstBinding = i;
            writes[i].descriptorCount = 1;
            writes[i].descriptorType = bindings[i].descriptorType;
        }
        writes[0].pBufferInfo = &buffer;
        writes[1].pImageInfo = &image;
        writes[2].pImageInfo = &sampler;
        // Done once: frame binds the same set every time, and nothing it names changes after
        // construction.
        vk_.vkUpdateDescriptorSets(device_, 3, writes, 0, nullptr);
    }

    // A file that cannot be opened reads as empty and throws here like a truncated one. SPIR-V is
    // a stream of 32-bit words, so the size must divide by 4, and copying into a uint32_t vector
    // gives pCode its alignment. The caller destroys the module.
    VkShaderModule shader(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> code{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (code.empty() || code.size() % 4 != 0) throw std::runtime_error("Bad shader " + path.string());
        std::vector<uint32_t> words(code.size() / 4);
        std::memcpy(words.data(), code.data(), code.size());
        auto info = vkStruct<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
        info.codeSize = code.size();
        info.pCode = words.data();
        VkShaderModule module = VK_NULL_HANDLE;
        check(vk_.vkCreateShaderModule(device_, &info, nullptr, &module), "vkCreateShaderModule");
        return module;
    }

    // uiVS and uiPS over the 48-byte UI vertex, blending the output over the target by its alpha.
    void makePipeline(const std::filesystem::path& assets) {
        auto layoutInfo = vkStruct<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
        layoutInfo.setLayoutCount = 1;
        layoutInfo.pSetLayouts = &setLayout_;
        check(vk_.vkCreatePipelineLayout(device_, &layoutInfo, nullptr, &pipelineLayout_), "vkCreatePipelineLayout");
        const VkShaderModule vertex = shader(assets / "uiVS.spv");
        const VkShaderModule fragment = shader(assets / "uiPS.spv");
        VkPipelineShaderStageCreateInfo stages[2] = {
            vkStruct<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO),
            vkStruct<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO)};
        stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
        stages[0].module = vertex;
        stages[0].pName = "main";
        stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
        stages[1].module = fragment;
        stages[1].pName = "main";
        const VkVertexInputBindingDescription binding{0, sizeof(UiVertex), VK_VERTEX_INPUT_RATE_VERTEX};
        // The offsets have to match the layout of UiVertex: three floats at 0, three at 12, two at
        // 24 and four at 32, which ends at byte 48. The locations 0 to 3 have to match the vertex
        // shader's inputs.
        const VkVertexInputAttributeDescription attributes[4] = {{0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},
                                                                 {1, 0, VK_FORMAT_R32G32B32_SFLOAT, 12},
                                                                 {2, 0, VK_FORMAT_R32G32_SFLOAT, 24},
                                                                 {3, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 32}};
        auto input =
            vkStruct<VkPipelineVertexInputStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
        input.vertexBindingDescriptionCount = 1;
        input.pVertexBindingDescriptions = &binding;
        input.vertexAttributeDescriptionCount = 4;
        input.pVertexAttributeDescriptions = attributes;
        auto assembly = vkStruct<VkPipelineInputAssemblyStateCreateInfo>(
            VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
        assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
        auto viewport =
            vkStruct<VkPipelineViewportStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);
        // Only the counts are given; the viewport and scissor themselves are dynamic and come from
        // frame.
        viewport.viewportCount = 1;
        viewport.scissorCount = 1;
        auto raster = vkStruct<VkPipelineRasterizationStateCreateInfo>(
            VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
        raster.polygonMode = VK_POLYGON_MODE_FILL;
        // Triangles are drawn whichever way they wind, so the mesh need not keep one orientation.
        raster.cullMode = VK_CULL_MODE_NONE;
        raster.lineWidth = 1;
        auto multisample =
            vkStruct<VkPipelineMultisampleStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
        multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
        VkPipelineColorBlendAttachmentState blend{};
        blend.blendEnable = VK_TRUE;
        // Colour is weighted by the source alpha: 0.8 at alpha 0.5 over 0.2 gives 0.4 + 0.1 = 0.5.
        // Alpha itself accumulates unweighted: 0.5 over 0.5 gives 0.5 + 0.25 = 0.75. The colour
        // leaving the shader is thus treated as not yet multiplied by its alpha.
        blend.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
        blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        blend.colorBlendOp = VK_BLEND_OP_ADD;
        blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
        blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        blend.alphaBlendOp = VK_BLEND_OP_ADD;
        blend.colorWriteMask =
            VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
        auto blending =
            vkStruct<VkPipelineColorBlendStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
        blending.attachmentCount = 1;
        blending.pAttachments = &blend;
        const VkDynamicState dynamic[2] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
        auto dynamics =
            vkStruct<VkPipelineDynamicStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
        dynamics.dynamicStateCount = 2;
        dynamics.pDynamicStates = dynamic;
        const VkFormat format = VK_FORMAT_B8G8R8A8_UNORM;
        // Takes the place of a render pass: chained into the pipeline info, it names the
        // attachment format, which has to equal that of the view given to vkCmdBeginRendering.
        auto rendering = vkStruct<VkPipelineRenderingCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO);
        rendering.colorAttachmentCount = 1;
        rendering.pColorAttachmentFormats = &format;
        auto info = vkStruct<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO, &rendering);
        info.stageCount = 2;
        info.pStages = stages;
        info.pVertexInputState = &input;
        info.pInputAssemblyState = &assembly;
        info.pViewportState = &viewport;
        info.pRasterizationState = &raster;
        info.pMultisampleState = &multisample;
        info.pColorBlendState = &blending;
        info.pDynamicState = &dynamics;
        info.layout = pipelineLayout_;
        // The result is kept and checked only after the modules are destroyed, so they are
        // released on failure too. A finished pipeline no longer needs them.
        const VkResult made = vk_.vkCreateGraphicsPipelines(device_, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline_);
        vk_.vkDestroyShaderModule(device_, vertex, nullptr);
        vk_.vkDestroyShaderModule(device_, fragment, nullptr);
        check(made, "vkCreateGraphicsPipelines");
    }

    // Fixed at construction. The target, the viewport constants, the render area and the readback
    // size all derive from these two.
    uint32_t width_, height_;
    VkInstance instance_ = VK_NULL_HANDLE;
    VkPhysicalDevice physical_ = VK_NULL_HANDLE;
    VkDevice device_ = VK_NULL_HANDLE;
    // Device-level functions of device_, filled by volkLoadDeviceTable; none can be called before
    // that.
    VolkDeviceTable vk_{};
    VkQueue queue_ = VK_NULL_HANDLE;
    VkCommandPool commandPool_ = VK_NULL_HANDLE;
    VkCommandBuffer commands_ = VK_NULL_HANDLE;
    VkFence fence_ = VK_NULL_HANDLE;
    Image2d target_, atlas_;
    VkImageView targetView_ = VK_NULL_HANDLE, atlasView_ = VK_NULL_HANDLE;
    // globals_ is filled once, vertices_ and indices_ are rewritten by each frame and grow with
    // the largest mesh so far, and readback_ is first made by lastFrame.
    Buffer globals_, vertices_, indices_, readback_;
    VkSampler sampler_ = VK_NULL_HANDLE;
    VkDescriptorSetLayout setLayout_ = VK_NULL_HANDLE;
    VkDescriptorPool pool_ = VK_NULL_HANDLE;
    // Belongs to pool_, which has room for just this one set.
    VkDescriptorSet set_ = VK_NULL_HANDLE;
    VkPipelineLayout pipelineLayout_ = VK_NULL_HANDLE;
    VkPipeline pipeline_ = VK_NULL_HANDLE;
};

}  // namespace korvel::bench
