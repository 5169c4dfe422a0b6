/*
 * Gives Vesk failures two ways out: a failed result throws at once, while an error message is only
 * counted and printed.
 */
#include "render/renderer/vesk_check.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace korvel {

void checkVesk(VeskResult result, const char* call) {
    if (result == VESK_SUCCESS) return;
    throw std::runtime_error(std::string(call) + " failed, Vesk result " + std::to_string(result));
}

void onVulkanMessage(const VeskMessage* message, void* userData) {
    // The increment is atomic, so no count is lost if messages arrive on several threads.
    if (message->isError) static_cast<std::atomic<int32_t>*>(userData)->fetch_add(1);
    std::fprintf(stderr, "[Vulkan %s] %s\n", message->isError ? "error" : "warning",
                 message->text != nullptr ? message->text : "");
}

}  // namespace korvel
