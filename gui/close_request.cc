#include "gui/close_request.h"

namespace hub {

void CloseRequest::signal() {
    const std::lock_guard<std::mutex> hold(mutex_);
    requested_ = true;
    if (window_ != nullptr) window_->requestClose();
}

void CloseRequest::attach(korvel::Window& window) {
    const std::lock_guard<std::mutex> hold(mutex_);
    window_ = &window;
    if (requested_) window_->requestClose();
}

void CloseRequest::detach() {
    const std::lock_guard<std::mutex> hold(mutex_);
    window_ = nullptr;
}

CloseRequest& closeRequest() {
    static CloseRequest request;
    return request;
}

}  // namespace hub
