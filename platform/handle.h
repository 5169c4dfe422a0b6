// Ownership of one descriptor together with the function that releases it.
#pragma once

#include <utility>

namespace korvel::platform {

// Closes a plain descriptor.
void closeDescriptor(int descriptor) noexcept;

// Move-only owner: releases its descriptor on destruction, and before taking another one.
class Handle {
public:
    using Close = void (*)(int descriptor) noexcept;

    Handle() noexcept = default;
    explicit Handle(int descriptor, Close close = closeDescriptor) noexcept : descriptor_(descriptor), close_(close) {}
    Handle(Handle&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)), close_(other.close_) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            descriptor_ = std::exchange(other.descriptor_, -1);
            close_ = other.close_;
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    int get() const noexcept { return descriptor_; }
    explicit operator bool() const noexcept { return descriptor_ >= 0; }

    void reset() noexcept {
        if (descriptor_ >= 0) close_(std::exchange(descriptor_, -1));
    }

private:
    int descriptor_ = -1;
    Close close_ = closeDescriptor;
};

}  // namespace korvel::platform
