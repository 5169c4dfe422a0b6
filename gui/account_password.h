// The sign-in password from the prompt to the sign-in request: one fixed UTF-8 buffer, shared
// between the UI thread and the refresh task and zeroed when the last holder lets it go.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/wipe.h"

namespace hub::account {

// The longest password in bytes of UTF-8.
constexpr std::size_t kPasswordLimit = 4096;

struct Password {
    Password() = default;
    Password(const Password&) = delete;
    Password& operator=(const Password&) = delete;
    ~Password() { clear(); }

    // The password up to its NUL.
    std::string_view text() const noexcept { return {bytes.data(), ::strnlen(bytes.data(), bytes.size())}; }
    void clear() noexcept { korvel::platform::wipe(bytes.data(), bytes.size()); }

    // NUL-terminated, so one byte more than the longest password.
    std::array<char, kPasswordLimit + 1> bytes{};
};

}  // namespace hub::account
