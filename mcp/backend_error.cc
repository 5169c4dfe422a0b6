/*
 * Carries a failure's sentence as the exception text and its details as JSON; the factory fills in
 * only the kind.
 */
#include "mcp/backend_error.h"

#include <utility>

namespace hub::mcp {

BackendError::BackendError(const std::string& message, korvel::Json data)
    : std::runtime_error(message), data_(std::move(data)) {}

BackendError backendError(const std::string& message, const std::string& kind) {
    return BackendError(message, korvel::Json{{"kind", kind}});
}

}  // namespace hub::mcp
