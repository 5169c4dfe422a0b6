// A Korvel Cloud reply whose status lies outside 200..299, with the status kept for callers.
#pragma once

#include <stdexcept>
#include <string_view>

namespace korvel::cloud {

// "Korvel Cloud HTTP " + status, and ": " + text when the text is not empty.
struct HttpError : std::runtime_error {
    HttpError(int status, std::string_view text);

    int status;
};

}  // namespace korvel::cloud
