#include <exception>

#include "gui/view.h"

namespace hub {

void View::runPending() {
    if (!pending) return;
    // Moved out first, so that the action may queue another one.
    const std::function<void()> action = std::move(pending);
    pending = nullptr;
    try {
        action();
    } catch (const std::exception& error) {
        setStatus(error.what(), true);
    }
    dirty = true;
}

}  // namespace hub
