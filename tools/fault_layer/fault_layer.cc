// VK_LAYER_KORVEL_test_faults: a Vulkan layer for tests that bends chosen calls on their way
// down, so that the layers and driver beneath see a real fault. Enabled with VK_ADD_LAYER_PATH
// and VK_INSTANCE_LAYERS, it sits above the layers an application enables. It reads the
// variable KORVEL_TEST_FAULTS at every call, a list of words:
//   srgb-surface       surfaces offer only BGRA8 and RGBA8 sRGB formats
//   bad-viewport       viewports are set with a minimum depth of 2, outside 0..1: a validation
//                      error that changes nothing without a depth target
//   unused-attribute   graphics pipelines gain a vertex attribute at location 15 that no vertex
//                      shader reads: a validation warning
// Every other call passes through unchanged.
#define VK_NO_PROTOTYPES
#include <stdlib.h>
#include <vulkan/vk_layer.h>
#include <vulkan/vulkan.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

// Compares whole words split at a space or a comma, so "srgb" does not match "srgb-surface". With
// "bad-viewport,srgb-surface" the first separator is at 12, 13 characters are removed, and the
// next pass compares "srgb-surface". Two separators in a row give an empty word, which equals none
// of the fault names used here.
bool faultOn(std::string_view fault) {
    const char* list = ::getenv("KORVEL_TEST_FAULTS");
    if (list == nullptr) return false;
    std::string_view rest = list;
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of(" ,");
        // For the last word end is npos, and substr then takes all that is left, so this
        // comparison has to come before the break.
        if (rest.substr(0, end) == fault) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

// The loader's dispatch table pointer, shared by an instance and its physical devices, and by a
// device and its queues and command buffers.
void* keyOf(const void* handle) { return *static_cast<void* const*>(handle); }

// Entry points of the next layer or driver down, looked up once when the instance is created. The
// two surface format calls belong to extensions, so their lookup can give null when the instance
// did not enable them.
struct InstanceCalls {
    VkInstance instance;
    PFN_vkGetInstanceProcAddr getProcAddr;
    PFN_vkDestroyInstance destroy;
    PFN_vkCreateDevice createDevice;
    PFN_vkGetPhysicalDeviceSurfaceFormatsKHR surfaceFormats;
    PFN_vkGetPhysicalDeviceSurfaceFormats2KHR surfaceFormats2;
};

// The same for a device. The pointers come from the next layer's vkGetDeviceProcAddr, so calling
// one continues below this layer and does not come back to it.
struct DeviceCalls {
    PFN_vkGetDeviceProcAddr getProcAddr;
    PFN_vkDestroyDevice destroy;
    PFN_vkCmdSetViewport setViewport;
    PFN_vkCreateGraphicsPipelines createGraphicsPipelines;
};

// Guards both maps. It is held only for a lookup, an insertion or a removal, not while a call goes
// down the chain.
std::mutex tablesLock;
std::map<void*, InstanceCalls> instances;
std::map<void*, DeviceCalls> devices;

// Returns a copy, so the pointers stay usable after the lock is released even if another thread
// changes the map. The handle must belong to an instance or device already stored: at throws for
// an unknown key.
template <class Calls>
Calls callsOf(const std::map<void*, Calls>& table, const void* handle) {
    std::lock_guard lock(tablesLock);
    return table.at(keyOf(handle));
}

// Any handle with the same dispatch pointer works: surfaceFormats passes a physical device and
// finds the entry createInstance stored for the instance.
InstanceCalls instanceOf(const void* handle) { return callsOf(instances, handle); }
DeviceCalls deviceOf(const void* handle) { return callsOf(devices, handle); }

// Takes a handle's calls out of its table as it is destroyed.
template <class Calls>
Calls forget(std::map<void*, Calls>& table, const void* handle) {
    // The handle must still be alive, because keyOf reads through it, and it must have an entry.
    // The copy outlives the erased entry, so the caller can still make the destroy call with it.
    std::lock_guard lock(tablesLock);
    const auto found = table.find(keyOf(handle));
    const Calls calls = found->second;
    table.erase(found);
    return calls;
}

// Searches the pNext chain for the loader's link structure. The loader can chain several
// structures of one sType, told apart by function, and only the VK_LAYER_LINK_INFO one holds
// pLayerInfo. The const_cast is needed because the callers advance that link in place.
template <class Info>
Info* linkInfo(const void* chain, VkStructureType type) {
    for (auto* info = static_cast<Info*>(const_cast<void*>(chain)); info != nullptr;
         info = static_cast<Info*>(const_cast<void*>(info->pNext)))
        if (info->sType == type && info->function == VK_LAYER_LINK_INFO) return info;
    return nullptr;
}

// Reads the next layer's lookup function from the link, creates the instance through it, then
// stores the calls for the new instance. Nothing is stored when creation fails.
VKAPI_ATTR VkResult VKAPI_CALL createInstance(const VkInstanceCreateInfo* info, const VkAllocationCallbacks* allocator,
                                              VkInstance* out) {
    auto* link = linkInfo<VkLayerInstanceCreateInfo>(info->pNext, VK_STRUCTURE_TYPE_LOADER_INSTANCE_CREATE_INFO);
    if (link == nullptr) return VK_ERROR_INITIALIZATION_FAILED;
    const PFN_vkGetInstanceProcAddr next = link->u.pLayerInfo->pfnNextGetInstanceProcAddr;
    // Must come after next is read and before create is called. The layer below reads the same
    // link; left as it was, it would find its own lookup function as the next one and call itself.
    link->u.pLayerInfo = link->u.pLayerInfo->pNext;
    // No instance exists yet, so this global command is looked up with a null handle.
    const auto create = reinterpret_cast<PFN_vkCreateInstance>(next(VK_NULL_HANDLE, "vkCreateInstance"));
    const VkResult result = create(info, allocator, out);
    if (result != VK_SUCCESS) return result;
    const InstanceCalls calls{
        *out,
        next,
        reinterpret_cast<PFN_vkDestroyInstance>(next(*out, "vkDestroyInstance")),
        reinterpret_cast<PFN_vkCreateDevice>(next(*out, "vkCreateDevice")),
        reinterpret_cast<PFN_vkGetPhysicalDeviceSurfaceFormatsKHR>(next(*out, "vkGetPhysicalDeviceSurfaceFormatsKHR")),
        reinterpret_cast<PFN_vkGetPhysicalDeviceSurfaceFormats2KHR>(
            next(*out, "vkGetPhysicalDeviceSurfaceFormats2KHR"))};
    std::lock_guard lock(tablesLock);
    // Assignment replaces any earlier entry under the same key.
    instances[keyOf(*out)] = calls;
    return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL destroyInstance(VkInstance instance, const VkAllocationCallbacks* allocator) {
    // Vulkan allows destroying a null handle, but keyOf would read through it.
    if (instance == VK_NULL_HANDLE) return;
    forget(instances, instance).destroy(instance, allocator);
}

// Follows the steps of createInstance, except that the create call comes from the table entry of
// the instance owning the physical device.
VKAPI_ATTR VkResult VKAPI_CALL createDevice(VkPhysicalDevice physical, const VkDeviceCreateInfo* info,
                                            const VkAllocationCallbacks* allocator, VkDevice* out) {
    auto* link = linkInfo<VkLayerDeviceCreateInfo>(info->pNext, VK_STRUCTURE_TYPE_LOADER_DEVICE_CREATE_INFO);
    if (link == nullptr) return VK_ERROR_INITIALIZATION_FAILED;
    const PFN_vkGetDeviceProcAddr next = link->u.pLayerInfo->pfnNextGetDeviceProcAddr;
    // As for instances, the link moves on before the call down, so the next layer finds its own
    // entry.
    link->u.pLayerInfo = link->u.pLayerInfo->pNext;
    const VkResult result = instanceOf(physical).createDevice(physical, info, allocator, out);
    if (result != VK_SUCCESS) return result;
    const DeviceCalls calls{next, reinterpret_cast<PFN_vkDestroyDevice>(next(*out, "vkDestroyDevice")),
                            reinterpret_cast<PFN_vkCmdSetViewport>(next(*out, "vkCmdSetViewport")),
                            reinterpret_cast<PFN_vkCreateGraphicsPipelines>(next(*out, "vkCreateGraphicsPipelines"))};
    std::lock_guard lock(tablesLock);
    devices[keyOf(*out)] = calls;
    return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL destroyDevice(VkDevice device, const VkAllocationCallbacks* allocator) {
    if (device == VK_NULL_HANDLE) return;
    // The entry goes first: once the device is destroyed its key can no longer be read, and a new
    // device could get the same one.
    forget(devices, device).destroy(device, allocator);
}

constexpr VkSurfaceFormatKHR srgbFormats[] = {{VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR},
                                              {VK_FORMAT_R8G8B8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}};
// Must match the length of srgbFormats, which answerFormats indexes up to this count.
constexpr uint32_t srgbCount = 2;

// Fills a format list the way Vulkan does: the count alone, or as many as fit with VK_INCOMPLETE.
template <class Format, class Set>
VkResult answerFormats(uint32_t* count, Format* formats, Set set) {
    if (formats == nullptr) {
        *count = srgbCount;
        return VK_SUCCESS;
    }
    // With room for 1 format, one is written, the count becomes 1 and the result is VK_INCOMPLETE.
    // With room for 5, two are written, the count becomes 2 and the result is VK_SUCCESS.
    const uint32_t written = *count < srgbCount ? *count : srgbCount;
    for (uint32_t i = 0; i < written; ++i) set(formats[i], srgbFormats[i]);
    *count = written;
    return written < srgbCount ? VK_INCOMPLETE : VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL surfaceFormats(VkPhysicalDevice physical, VkSurfaceKHR surface, uint32_t* count,
                                              VkSurfaceFormatKHR* formats) {
    // With the fault on, the driver is not asked, so the answer is the same for every surface.
    if (!faultOn("srgb-surface")) return instanceOf(physical).surfaceFormats(physical, surface, count, formats);
    return answerFormats(count, formats, [](VkSurfaceFormatKHR& to, const VkSurfaceFormatKHR& from) { to = from; });
}

VKAPI_ATTR VkResult VKAPI_CALL surfaceFormats2(VkPhysicalDevice physical, const VkPhysicalDeviceSurfaceInfo2KHR* info,
                                               uint32_t* count, VkSurfaceFormat2KHR* formats) {
    if (!faultOn("srgb-surface")) return instanceOf(physical).surfaceFormats2(physical, info, count, formats);
    // Sets only surfaceFormat, leaving the sType and pNext that the caller filled in.
    return answerFormats(count, formats,
                         [](VkSurfaceFormat2KHR& to, const VkSurfaceFormatKHR& from) { to.surfaceFormat = from; });
}

VKAPI_ATTR void VKAPI_CALL setViewport(VkCommandBuffer commands, uint32_t first, uint32_t count,
                                       const VkViewport* viewports) {
    const DeviceCalls calls = deviceOf(commands);
    if (!faultOn("bad-viewport")) return calls.setViewport(commands, first, count, viewports);
    // The caller's array is const, so a copy is changed. Vulkan records the values during the
    // call, so the copy may go away afterwards. Position, size and maximum depth stay as given.
    std::vector<VkViewport> bent(viewports, viewports + count);
    for (VkViewport& v : bent) v.minDepth = 2.0f;
    calls.setViewport(commands, first, count, bent.data());
}

// Copies the create infos and redirects only pVertexInputState; the other pointers still lead to
// the caller's data.
VKAPI_ATTR VkResult VKAPI_CALL createGraphicsPipelines(VkDevice device, VkPipelineCache cache, uint32_t count,
                                                       const VkGraphicsPipelineCreateInfo* infos,
                                                       const VkAllocationCallbacks* allocator, VkPipeline* out) {
    const DeviceCalls calls = deviceOf(device);
    if (!faultOn("unused-attribute")) return calls.createGraphicsPipelines(device, cache, count, infos, allocator, out);
    std::vector<VkGraphicsPipelineCreateInfo> bent(infos, infos + count);
    // Both vectors get their full size up front, because bent keeps pointers into them until the
    // call below; growing them in the loop could move their elements.
    std::vector<VkPipelineVertexInputStateCreateInfo> inputs(count);
    std::vector<std::vector<VkVertexInputAttributeDescription>> attributes(count);
    for (uint32_t i = 0; i < count; ++i) {
        const VkPipelineVertexInputStateCreateInfo* input = infos[i].pVertexInputState;
        // A pipeline without vertex input state or without bindings passes unchanged, since the
        // added attribute needs a binding to read from.
        if (input == nullptr || input->vertexBindingDescriptionCount == 0) continue;
        inputs[i] = *input;
        attributes[i].assign(input->pVertexAttributeDescriptions,
                             input->pVertexAttributeDescriptions + input->vertexAttributeDescriptionCount);
        // One float at offset 0 of the first binding, so no new buffer has to be bound. An input
        // with 2 attributes goes down with 3.
        attributes[i].push_back({15, input->pVertexBindingDescriptions[0].binding, VK_FORMAT_R32_SFLOAT, 0});
        // Count and pointer are taken after push_back, which may have moved the array.
        inputs[i].vertexAttributeDescriptionCount = static_cast<uint32_t>(attributes[i].size());
        inputs[i].pVertexAttributeDescriptions = attributes[i].data();
        bent[i].pVertexInputState = &inputs[i];
    }
    return calls.createGraphicsPipelines(device, cache, count, bent.data(), allocator, out);
}

// Declared early because ownCall takes its address, while its definition calls ownCall.
VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL getDeviceProcAddr(VkDevice device, const char* name);

// The calls this layer answers itself, by name; null for every other.
PFN_vkVoidFunction ownCall(std::string_view name) {
    struct Own {
        std::string_view name;
        PFN_vkVoidFunction call;
    };
    // The casts only give the functions one common type; whoever looks one up casts it back before
    // calling. vkGetInstanceProcAddr is not here because getInstanceProcAddr answers that name
    // itself.
    static const Own own[] = {
        {"vkCreateInstance", reinterpret_cast<PFN_vkVoidFunction>(&createInstance)},
        {"vkDestroyInstance", reinterpret_cast<PFN_vkVoidFunction>(&destroyInstance)},
        {"vkCreateDevice", reinterpret_cast<PFN_vkVoidFunction>(&createDevice)},
        {"vkDestroyDevice", reinterpret_cast<PFN_vkVoidFunction>(&destroyDevice)},
        {"vkGetDeviceProcAddr", reinterpret_cast<PFN_vkVoidFunction>(&getDeviceProcAddr)},
        {"vkGetPhysicalDeviceSurfaceFormatsKHR", reinterpret_cast<PFN_vkVoidFunction>(&surfaceFormats)},
        {"vkGetPhysicalDeviceSurfaceFormats2KHR", reinterpret_cast<PFN_vkVoidFunction>(&surfaceFormats2)},
        {"vkCmdSetViewport", reinterpret_cast<PFN_vkVoidFunction>(&setViewport)},
        {"vkCreateGraphicsPipelines", reinterpret_cast<PFN_vkVoidFunction>(&createGraphicsPipelines)},
    };
    for (const Own& o : own)
        if (o.name == name) return o.call;
    return nullptr;
}

VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL getInstanceProcAddr(VkInstance instance, const char* name) {
    if (std::strcmp(name, "vkGetInstanceProcAddr") == 0)
        return reinterpret_cast<PFN_vkVoidFunction>(&getInstanceProcAddr);
    // Comes before the null check because vkCreateInstance is looked up before any instance
    // exists.
    if (const PFN_vkVoidFunction own = ownCall(name)) return own;
    // Without an instance there is no table entry to ask for the next lookup function.
    if (instance == VK_NULL_HANDLE) return nullptr;
    return instanceOf(instance).getProcAddr(instance, name);
}

VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL getDeviceProcAddr(VkDevice device, const char* name) {
    // This layer's functions are returned whether or not a fault is on, which lets
    // KORVEL_TEST_FAULTS take effect at each call. For other names, such as vkCmdDraw, the caller
    // gets the pointer from below and skips this layer.
    if (const PFN_vkVoidFunction own = ownCall(name)) return own;
    return deviceOf(device).getProcAddr(device, name);
}

}  // namespace

// The loader finds this function by its exported name; the rest sits in an unnamed namespace and
// is reached through the pointers handed over here.
extern "C" __attribute__((visibility("default"))) VKAPI_ATTR VkResult VKAPI_CALL
vkNegotiateLoaderLayerInterfaceVersion(VkNegotiateLayerInterface* version) {
    if (version == nullptr || version->sType != LAYER_NEGOTIATE_INTERFACE_STRUCT) return VK_ERROR_INITIALIZATION_FAILED;
    // Settles on the lower of the loader's version and 2: an offered 3 becomes 2, while 1 stays 1.
    if (version->loaderLayerInterfaceVersion > 2) version->loaderLayerInterfaceVersion = 2;
    version->pfnGetInstanceProcAddr = &getInstanceProcAddr;
    version->pfnGetDeviceProcAddr = &getDeviceProcAddr;
    // Null tells the loader that this layer has no separate lookup for physical device calls.
    version->pfnGetPhysicalDeviceProcAddr = nullptr;
    return VK_SUCCESS;
}
