// The message of the failure an action raises, for tables of expected messages.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace korvel::testing {

inline constexpr const char* kNoFailure = "no failure";

inline std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return kNoFailure;
}

// The message of a failure of the kind Error; a failure of another kind passes through.
template <typename Error>
std::string failureOfKind(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return kNoFailure;
}

// The path an action returns as text, or the message of its failure.
inline std::string outcomeOf(const std::function<std::filesystem::path()>& action) {
    try {
        return action().string();
    } catch (const std::exception& error) {
        return error.what();
    }
}

}  // namespace korvel::testing
