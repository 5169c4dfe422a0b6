// The sign-in password, read privately from the console or as one line of redirected standard
// input, held only in two fixed buffers that are zeroed before use and when dropped.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace hub {

// Longest password, counted in UTF-16 units as typed and in bytes as UTF-8.
constexpr std::size_t kPasswordLimit = 4096;

struct PasswordBuffers {
    PasswordBuffers() = default;
    PasswordBuffers(const PasswordBuffers&) = delete;
    PasswordBuffers& operator=(const PasswordBuffers&) = delete;
    ~PasswordBuffers();

    // The password up to its first NUL.
    std::string_view password() const;

    // The console's bytes as typed: at most three for each of the UTF-16 units allowed.
    std::array<char, 3 * kPasswordLimit> typed{};
    // The password as UTF-8, NUL-terminated.
    std::array<char, kPasswordLimit + 1> utf8{};
};

// Fills the UTF-8 buffer: typed on the console after a prompt naming the origin on standard
// error, or one line of standard input when it is not a terminal.
void readPassword(PasswordBuffers& buffers, std::string_view origin);

}  // namespace hub
