// The caller's stop flag for downloads, set from any thread, and the one check of it.
#pragma once

#include <atomic>

namespace hub {

// Null where the operation cannot be cancelled.
using CancelFlag = const std::atomic<bool>*;

// Throws "Download cancelled" once the flag is set.
void checkCancel(CancelFlag cancel);

}  // namespace hub
