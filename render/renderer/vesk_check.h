// Turning Vesk results into the renderer's exceptions, and the validation-message callback.
#pragma once

#include <atomic>
#include <cstdint>

#include "render/vesk/vesk.h"

namespace korvel {

// Nothing for 0; otherwise throws std::runtime_error "<call> failed, Vesk result <n>".
// The call texts are messages users see, kept word for word where they differ from the call beside them.
void checkVesk(VeskResult result, const char* call);

// Vesk's message callback; userData is the renderer's validation error counter, which errors
// raise. Every message is written to standard error as "[Vulkan error|warning] <text>".
void onVulkanMessage(const VeskMessage* message, void* userData);

}  // namespace korvel
