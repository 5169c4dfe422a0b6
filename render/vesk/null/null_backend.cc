/*
 * Implements the instance and device interface without any graphics hardware. createInstance makes
 * an instance whose operation table leads to the functions here, which report a single fixed
 * device and create it on request. Each object carries a pointer to a constant table, and the
 * functions in it cast the base pointer back to the type defined here. Operations the backend does
 * not offer are filled with the shared unsupported entries.
 */
#include "render/vesk/null/null_backend.h"

#include <cstring>
#include <new>
#include <string>

#include "render/vesk/vesk_ops.h"

namespace vesk::null {

namespace {

// The strings are copies, so the caller's names need not outlive createInstance.
struct Instance : VeskInstance {
    std::string applicationName;
    uint32_t applicationVersion = 0;
    std::string engineName;
    uint32_t engineVersion = 0;
};

struct Device : VeskDevice {
    VeskDeviceInfo info;
};

// Starts from zeroes, so a field not set below reads as 0; of the queue counts, only the main
// engine's is nonzero.
VeskDeviceInfo nullDeviceInfo() {
    VeskDeviceInfo info{};
    std::strcpy(info.name, "Null Device");
    info.api = VESK_API_NULL;
    info.type = VESK_DEVICE_TYPE_OTHER;
    info.queueCount[VESK_DEVICE_ENGINE_TYPE_MAIN] = 1;
    info.maxImageDimension1D = 16384;
    info.maxImageDimension2D = 16384;
    info.maxImageDimension3D = 2048;
    info.maxImageArrayLayers = 2048;
    info.maxMemoryAllocationSize = 4294967295u;
    info.minUniformBufferOffsetAlignment = 16;
    info.minStorageBufferOffsetAlignment = 4;
    info.maxBoundDescriptorSets = 8;
    info.maxUniformBufferRange = 65535;
    info.maxStorageBufferRange = 4294967295u;
    info.maxVertexInputBindings = 32;
    info.maxVertexInputAttributes = 64;
    info.maxVertexInputBindingStride = 16383;
    info.maxFragmentOutputAttachments = 8;
    return info;
}

VeskResult getDeviceInfo(VeskDevice* device, VeskDeviceInfo* info) {
    *info = static_cast<Device*>(device)->info;
    return VESK_SUCCESS;
}

VeskResult destroyDevice(VeskDevice* device) {
    // Deleted as the type that newDevice allocated, not through the base pointer.
    delete static_cast<Device*>(device);
    return VESK_SUCCESS;
}

// Built at compile time from the table of unsupported operations, so only the entries replaced
// here do real work.
constexpr VeskDeviceOps deviceOps = [] {
    VeskDeviceOps ops = unsupportedDeviceOps();
    ops.getDeviceInfo = &getDeviceInfo;
    ops.destroyDevice = &destroyDevice;
    return ops;
}();

// Shared by both ways of creating a device. *device is written only on success, and the caller
// owns the result until destroyDevice.
VeskResult newDevice(VeskDevice** device) {
    auto* made = new (std::nothrow) Device;
    if (made == nullptr) return VESK_ERROR_OUT_OF_MEMORY;
    made->ops = &deviceOps;
    made->info = nullDeviceInfo();
    *device = made;
    return VESK_SUCCESS;
}

// The incoming *count is not read: it is set to 1, and a non-null infos must have room for one
// entry. A null infos asks for the count alone.
VeskResult enumerateDevices(VeskInstance*, uint32_t* count, VeskDeviceInfo* infos) {
    *count = 1;
    if (infos != nullptr) *infos = nullDeviceInfo();
    return VESK_SUCCESS;
}

VeskResult createDeviceAt(VeskInstance*, uint32_t index, VeskDevice** device) {
    // Index 0 is the one device that enumerateDevices reports.
    if (index != 0) return VESK_ERROR_INVALID_DEVICE_INDEX;
    return newDevice(device);
}

// With a single device there is nothing to choose, so the second argument is ignored.
VeskResult createDefaultDevice(VeskInstance*, uint32_t, VeskDevice** device) { return newDevice(device); }

VeskResult destroyInstance(VeskInstance* instance) {
    // The cast makes delete run the destructors of the two name strings.
    delete static_cast<Instance*>(instance);
    return VESK_SUCCESS;
}

constexpr VeskInstanceOps instanceOps = {
    .enumerateDevices = &enumerateDevices,
    .createSurface = &Unsupported<decltype(VeskInstanceOps::createSurface)>::call,
    .createDeviceAt = &createDeviceAt,
    .createDefaultDevice = &createDefaultDevice,
    .destroySurface = &Unsupported<decltype(VeskInstanceOps::destroySurface)>::call,
    .destroyInstance = &destroyInstance,
};

}  // namespace

// info may be null, which leaves the names empty and the versions 0, and so may either name within
// it. *instance is written only on success.
VeskResult createInstance(const VeskInstanceInfo* info, VeskInstance** instance) {
    if (instance == nullptr) return VESK_ERROR_INVALID_HANDLE;
    auto* made = new (std::nothrow) Instance;
    if (made == nullptr) return VESK_ERROR_OUT_OF_MEMORY;
    made->ops = &instanceOps;
    if (info != nullptr) {
        // Vesk never throws: a name that cannot be copied is a lack of memory.
        try {
            if (info->applicationName != nullptr) made->applicationName = info->applicationName;
            if (info->engineName != nullptr) made->engineName = info->engineName;
        } catch (const std::bad_alloc&) {
            // The instance has not been handed out yet, so it must be deleted here or it would
            // leak.
            delete made;
            return VESK_ERROR_OUT_OF_MEMORY;
        }
        made->applicationVersion = info->applicationVersion;
        made->engineVersion = info->engineVersion;
    }
    *instance = made;
    return VESK_SUCCESS;
}

}  // namespace vesk::null
