/*
 * Creates the Vulkan instance and serves everything done at instance level: listing physical
 * devices, choosing one for makeDevice, and making window surfaces. createInstance hands back an
 * object whose operation table points at the functions here, and destroyInstance ends its life.
 * Surfaces are held in a pool on the instance, so they can be released one by one or swept up at
 * the end. In debug mode Vulkan's messages come back through a callback that carries the Instance
 * pointer, so that object has to exist before the VkInstance does and outlast it.
 */
#include <cstring>
#include <new>
#include <vector>

#include "render/vesk/vulkan/device.h"
#include "render/vesk/vulkan/physical_device.h"
#include "render/vesk/vulkan/surface.h"
#include "render/vesk/vulkan/vulkan_instance.h"

namespace vesk::vulkan {

namespace {

// Given to the surface pool when the instance is created.
constexpr uint32_t kPoolCapacity = 32;

// Set by the first successful loader initialisation; instances are made on the UI thread only.
bool loaderReady = false;

// Translates a Vulkan debug message for the application's callback. It can run while
// vkCreateInstance is still in progress, so it may use only the callback and userData fields,
// which are set before that call.
VKAPI_ATTR VkBool32 VKAPI_CALL onDebugMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                              VkDebugUtilsMessageTypeFlagsEXT types,
                                              const VkDebugUtilsMessengerCallbackDataEXT* data, void* userData) {
    const Instance* instance = static_cast<const Instance*>(userData);
    if (instance == nullptr || instance->callback == nullptr) return VK_FALSE;
    VeskMessage message{};
    // The messenger subscribes to warnings and errors alone, so 0 here means a warning.
    message.isError = (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) ? 1 : 0;
    // Several type bits can be set at once, and validation wins: a message marked both validation
    // and performance gets kind 1. A general message gets 0.
    message.kind = (types & VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT)    ? 1
                   : (types & VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT) ? 2
                                                                               : 0;
    message.id = data->messageIdNumber;
    // Vulkan may leave the id name null; the application gets an empty string instead.
    message.idName = data->pMessageIdName != nullptr ? data->pMessageIdName : "";
    message.text = data->pMessage != nullptr ? data->pMessage : "";
    // The message is a local, so its address is good only until the callback returns.
    instance->callback(&message, instance->userData);
    // VK_FALSE lets the Vulkan call that raised the message carry on; VK_TRUE would ask for it to
    // be aborted.
    return VK_FALSE;
}

// The physical devices, or an empty list with a result of 27 when they cannot be listed.
VeskResult physicalDevices(const Instance& instance, std::vector<VkPhysicalDevice>* devices) {
    const VkResult result =
        listed([&](uint32_t* count,
                   VkPhysicalDevice* out) { return vkEnumeratePhysicalDevices(instance.instance, count, out); },
               devices);
    return result == VK_SUCCESS ? VESK_SUCCESS : VESK_ERROR_BACKEND;
}

// Meant to be called twice. With null infos it only reports the number of devices; with an array,
// count goes in as its capacity and comes out as the number written. Room for 4 with 2 devices
// present fills two entries and sets count to 2. On failure count is unchanged, though some
// entries may already be filled.
VeskResult enumerateDevices(VeskInstance* object, uint32_t* count, VeskDeviceInfo* infos) {
    const Instance& instance = *static_cast<Instance*>(object);
    if (count == nullptr) return VESK_ERROR_INVALID_HANDLE;
    std::vector<VkPhysicalDevice> devices;
    if (const VeskResult result = physicalDevices(instance, &devices); result != VESK_SUCCESS) return result;
    if (infos == nullptr) {
        *count = static_cast<uint32_t>(devices.size());
        return VESK_SUCCESS;
    }
    // An array shorter than the device list is an incomplete enumeration.
    if (*count < devices.size()) return VESK_ERROR_BACKEND;
    for (size_t i = 0; i < devices.size(); ++i)
        if (const VeskResult result = describePhysicalDevice(devices[i], &infos[i]); result != VESK_SUCCESS)
            return result;
    *count = static_cast<uint32_t>(devices.size());
    return VESK_SUCCESS;
}

// Indices follow the order in which Vulkan lists the physical devices, the same order
// enumerateDevices reports.
VeskResult createDeviceAt(VeskInstance* object, uint32_t index, VeskDevice** device) {
    Instance& instance = *static_cast<Instance*>(object);
    if (device == nullptr) return VESK_ERROR_INVALID_HANDLE;
    uint32_t count = 0;
    // A null array asks for the number alone, so an index out of range is refused before the list
    // is fetched.
    if (vkEnumeratePhysicalDevices(instance.instance, &count, nullptr) != VK_SUCCESS) return VESK_ERROR_BACKEND;
    if (index >= count) return VESK_ERROR_INVALID_DEVICE_INDEX;
    std::vector<VkPhysicalDevice> devices;
    if (const VeskResult result = physicalDevices(instance, &devices); result != VESK_SUCCESS) return result;
    // The list comes from a separate query and could be shorter than the count just read, so the
    // index is tested again before use.
    if (index >= devices.size()) return VESK_ERROR_INVALID_DEVICE_INDEX;
    return makeDevice(instance, devices[index], device);
}

// Describes all physical devices and lets pickBestDevice choose among them by preference.
VeskResult createDefaultDevice(VeskInstance* object, uint32_t preference, VeskDevice** device) {
    Instance& instance = *static_cast<Instance*>(object);
    if (device == nullptr) return VESK_ERROR_INVALID_HANDLE;
    std::vector<VkPhysicalDevice> devices;
    if (const VeskResult result = physicalDevices(instance, &devices); result != VESK_SUCCESS) return result;
    // Runs parallel to devices, so the index picked from infos also selects the physical device.
    std::vector<VeskDeviceInfo> infos(devices.size());
    for (size_t i = 0; i < devices.size(); ++i) {
        infos[i] = {};
        // One device that cannot be described fails the whole call; it is not skipped.
        if (const VeskResult result = describePhysicalDevice(devices[i], &infos[i]); result != VESK_SUCCESS)
            return result;
    }
    const int best = pickBestDevice(preference, infos);
    // A negative index means nothing was picked, and it must be caught before the cast to size_t
    // would turn it into a huge one.
    if (best < 0) return VESK_ERROR_BACKEND;
    return makeDevice(instance, devices[static_cast<size_t>(best)], device);
}

VeskResult createSurfaceOp(VeskInstance* object, const VeskNativeWindow* window, VeskHandle* surface) {
    Instance& instance = *static_cast<Instance*>(object);
    if (window == nullptr || surface == nullptr) return VESK_ERROR_INVALID_HANDLE;
    VkSurfaceKHR made = VK_NULL_HANDLE;
    if (createXlibSurface(instance.instance, *window, &made) != VK_SUCCESS) return VESK_ERROR_BACKEND;
    // The lambda gives keepRecord the means to destroy the surface just made.
    return keepRecord(instance.surfaces, made, surface, [&] { vkDestroySurfaceKHR(instance.instance, made, nullptr); });
}

VeskResult destroySurface(VeskInstance* object, VeskHandle surface) {
    Instance& instance = *static_cast<Instance*>(object);
    return releaseRecord(instance.surfaces, surface,
                         [&instance](VkSurfaceKHR made) { vkDestroySurfaceKHR(instance.instance, made, nullptr); });
}

// Tears down in reverse order of creation. Vulkan requires surfaces, messenger and devices to be
// gone before the VkInstance, and the Instance object goes last because the debug callback reads
// it.
VeskResult destroyInstance(VeskInstance* object) {
    Instance* instance = static_cast<Instance*>(object);
    // The Vulkan surfaces are destroyed first, while the pool can still list them.
    instance->surfaces.forEach(
        [instance](VkSurfaceKHR surface) { vkDestroySurfaceKHR(instance->instance, surface, nullptr); });
    instance->surfaces.destroy();
    if (instance->messenger != VK_NULL_HANDLE) {
        // This is an extension function, so it is looked up by name, and the generic pointer
        // returned has to be cast to its real type.
        const auto destroyMessenger = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(instance->instance, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroyMessenger != nullptr) destroyMessenger(instance->instance, instance->messenger, nullptr);
    }
    vkDestroyInstance(instance->instance, nullptr);
    delete instance;
    return VESK_SUCCESS;
}

// One constant table shared by all instances; callers reach the functions above through the ops
// pointer.
constexpr VeskInstanceOps instanceOps = {
    .enumerateDevices = &enumerateDevices,
    .createSurface = &createSurfaceOp,
    .createDeviceAt = &createDeviceAt,
    .createDefaultDevice = &createDefaultDevice,
    .destroySurface = &destroySurface,
    .destroyInstance = &destroyInstance,
};

}  // namespace

// Writes to out only on success. Each failure after the allocation frees what was built up to that
// point.
VeskResult createInstance(const VeskInstanceInfo* info, VeskInstance** out) {
    if (info == nullptr || out == nullptr) return VESK_ERROR_INVALID_HANDLE;
    // The flag is set only after success, so a failed initialisation is tried again by the next
    // call.
    if (!loaderReady) {
        if (volkInitialize() != VK_SUCCESS) return VESK_ERROR_BACKEND;
        loaderReady = true;
    }
    const bool debug = (info->flags & VESK_INSTANCE_FLAG_DEBUG) != 0;
    // Debug mode without a callback still turns on the validation layer, but adds neither the
    // debug extension nor a messenger.
    const bool messages = debug && info->callback != nullptr;

    auto application = vkStruct<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
    application.pApplicationName = info->applicationName;
    application.applicationVersion = info->applicationVersion;
    application.pEngineName = info->engineName;
    application.engineVersion = info->engineVersion;
    application.apiVersion = VK_API_VERSION_1_3;
    std::vector<const char*> extensions{"VK_KHR_surface", surfaceExtensionName()};
    if (messages) extensions.push_back("VK_EXT_debug_utils");
    // A named variable because the create info takes the address of an array of names, here an
    // array of one. If the layer is not installed, vkCreateInstance fails and so does this
    // function.
    const char* validation = "VK_LAYER_KHRONOS_validation";

    // Allocated ahead of the VkInstance because the messenger needs its address as user data.
    Instance* instance = new (std::nothrow) Instance;
    if (instance == nullptr) return VESK_ERROR_OUT_OF_MEMORY;
    instance->ops = &instanceOps;
    // These two must be in place before vkCreateInstance, which may already deliver messages.
    instance->callback = info->callback;
    instance->userData = info->userData;
    instance->memoryBlockSize = info->memoryBlockSize;
    instance->maxAllocationsPerBlock = info->maxAllocationsPerBlock;
    instance->maxMemoryBlocks = info->maxMemoryBlocks;
    instance->flags = info->flags;

    auto messenger =
        vkStruct<VkDebugUtilsMessengerCreateInfoEXT>(VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT);
    messenger.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                            VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                            VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    // The same structure serves twice: chained for the creation call, and later for the lasting
    // messenger.
    messenger.pfnUserCallback = &onDebugMessage;
    messenger.pUserData = instance;

    auto create = vkStruct<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
    // Chained so that messages of the instance creation itself arrive too.
    if (messages) create.pNext = &messenger;
    create.pApplicationInfo = &application;
    create.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    create.ppEnabledExtensionNames = extensions.data();
    if (debug) {
        create.enabledLayerCount = 1;
        create.ppEnabledLayerNames = &validation;
    }
    // On failure no Vulkan object exists yet, so only the C++ object is freed.
    if (vkCreateInstance(&create, nullptr, &instance->instance) != VK_SUCCESS) {
        delete instance;
        return VESK_ERROR_BACKEND;
    }
    // Fills in volk's instance-level function pointers, which are unusable before this. It must
    // precede the messenger creation and any surface or device query. Device-level functions are
    // not loaded by it.
    volkLoadInstanceOnly(instance->instance);
    if (messages &&
        vkCreateDebugUtilsMessengerEXT(instance->instance, &messenger, nullptr, &instance->messenger) != VK_SUCCESS) {
        vkDestroyInstance(instance->instance, nullptr);
        delete instance;
        return VESK_ERROR_BACKEND;
    }
    // Comes after the last step that can fail, so the error paths above have no pool to clean up.
    instance->surfaces.init(kPoolCapacity);
    *out = instance;
    return VESK_SUCCESS;
}

}  // namespace vesk::vulkan
