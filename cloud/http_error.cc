/*
 * Composes the message before the base class is constructed, so what() carries status and text
 * together: 503 without text reads "Korvel Cloud HTTP 503".
 */
#include "cloud/http_error.h"

#include <string>

namespace korvel::cloud {

namespace {

std::string httpErrorMessage(int status, std::string_view text) {
    std::string message = "Korvel Cloud HTTP " + std::to_string(status);
    if (!text.empty()) {
        message += ": ";
        message += text;
    }
    return message;
}

}  // namespace

HttpError::HttpError(int status, std::string_view text)
    : std::runtime_error(httpErrorMessage(status, text)), status(status) {}

}  // namespace korvel::cloud
