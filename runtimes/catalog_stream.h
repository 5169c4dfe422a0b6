// The transport of release catalogs and of the resources beside them (packages, the hub
// installer): one plain HTTPS GET, or a local file in a chain of ordinary folders, read as a
// byte stream that honours the caller's cancel flag.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/cancel.h"
#include "core/json.h"
#include "platform/handle.h"
#include "platform/http.h"

namespace hub {

// One open resource, positioned at its first byte; owned by one caller at a time.
class CatalogStream {
public:
    CatalogStream(CatalogStream&&) noexcept = default;
    CatalogStream& operator=(CatalogStream&&) noexcept = default;

    // Up to capacity bytes; 0 at the end of the resource.
    std::size_t read(void* buffer, std::size_t capacity);

private:
    friend CatalogStream openCatalogStream(std::string_view, std::string_view, CancelFlag);
    CatalogStream(korvel::platform::Handle file, CancelFlag cancel) noexcept;
    CatalogStream(korvel::platform::HttpResponse response, CancelFlag cancel) noexcept;

    korvel::platform::Handle file_;
    std::optional<korvel::platform::HttpResponse> response_;
    CancelFlag cancel_;
};

// The catalog at location (resource empty) or the resource named relative to it, such as
// "packages/" + digest + ".korvel-runtime".
CatalogStream openCatalogStream(std::string_view location, std::string_view resource, CancelFlag cancel);

// The catalog itself read whole, at most limit bytes, without a byte-order mark, parsed.
korvel::Json readCatalogJson(std::string_view location, std::size_t limit, CancelFlag cancel);

}  // namespace hub
