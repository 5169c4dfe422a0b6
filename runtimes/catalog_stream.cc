/*
 * Opens a catalog or a resource beside it and hands it out as one byte stream, whichever transport
 * is behind it. openCatalogStream checks the location and picks HTTPS or a local file;
 * CatalogStream::read then draws from whichever source its constructor stored. Transport errors
 * are turned into std::runtime_error with a message fit for display. readCatalogJson is built on
 * the same stream and adds a size limit and parsing.
 */
#include "runtimes/catalog_stream.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/utf8.h"
#include "runtimes/catalog_address.h"
#include "runtimes/install_files.h"

namespace hub {

namespace fs = std::filesystem;
namespace platform = korvel::platform;
using std::chrono::milliseconds;

namespace {

constexpr std::size_t kLocationLimit = 8192;
constexpr std::size_t kJsonPiece = 16384;

bool isValidLocation(std::string_view location) {
    // The length 3 is spelled out because the set begins with NUL: measured as a C string it would
    // be empty and match nothing.
    return !location.empty() && location.size() <= kLocationLimit && korvel::isValidUtf8(location) &&
           location.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

// Cancelled and Setup read the same at every stage; other failures take the caller's wording,
// which tells a failed opening from an interrupted read.
[[noreturn]] void throwTransferFailure(const platform::HttpError& error, const char* otherwise) {
    switch (error.failure()) {
        case platform::HttpFailure::Cancelled:
            throw std::runtime_error("Download cancelled");
        case platform::HttpFailure::Setup:
            throw std::runtime_error("Cannot initialize HTTPS");
        default:
            throw std::runtime_error(otherwise);
    }
}

platform::HttpResponse openHttps(std::string_view location, std::string_view resource, CancelFlag cancel) {
    platform::HttpRequest request;
    request.url = httpsResourceUrl(location, resource);
    request.userAgent = "KorvelHub/1";
    // Callers that can cancel are interactive and get the short limits. The connect limit
    // covers name resolution and the connection, the receive limit every later wait.
    request.timeouts = cancel != nullptr ? platform::HttpTimeouts{milliseconds(3000 + 3000), milliseconds(12000)}
                                         : platform::HttpTimeouts{milliseconds(15000 + 15000), milliseconds(60000)};
    request.cancel = cancel;
    try {
        platform::HttpResponse response = platform::HttpResponse::get(request);
        // Only 200 passes, so a 204 or 206 answer is refused although it also reports success.
        require(response.status() == 200, "Expected a direct HTTP 200 response from the HTTPS server");
        return response;
    } catch (const platform::HttpError& error) {
        throwTransferFailure(error, "HTTPS runtime download failed");
    }
}

platform::Handle openLocal(std::string_view location, std::string_view resource) {
    fs::path path = utf8Path(location);
    if (!resource.empty()) {
        path = path.parent_path() / utf8Path(resource);
    }
    // Checked after the resource is joined on, so a subfolder such as "packages" is covered too.
    ensureLocalFolder(path.parent_path(), false);
    const std::optional<platform::EntryAttributes> attributes = fileAttributes(path);
    if (!attributes || attributes->kind != platform::EntryKind::File) {
        throw std::runtime_error("Missing file: " + pathText(path));
    }
    // Opened without following a link, so an entry swapped in after the check is refused too.
    platform::Handle file = platform::openEntry(platform::Handle(), path, false);
    if (!file) {
        throw std::runtime_error("Cannot read " + pathText(path));
    }
    return file;
}

}  // namespace

CatalogStream::CatalogStream(platform::Handle file, CancelFlag cancel) noexcept
    : file_(std::move(file)), cancel_(cancel) {}

CatalogStream::CatalogStream(platform::HttpResponse response, CancelFlag cancel) noexcept
    : response_(std::move(response)), cancel_(cancel) {}

std::size_t CatalogStream::read(void* buffer, std::size_t capacity) {
    // Tested before each piece, because the local branch below does not hand the flag on to
    // readSome.
    checkCancel(cancel_);
    // response_ is filled only by the HTTPS constructor, so its presence selects the source.
    if (response_) {
        try {
            return response_->read(buffer, capacity);
        } catch (const platform::HttpError& error) {
            throwTransferFailure(error, "Interrupted HTTPS download");
        }
    }
    const std::optional<std::size_t> count = platform::readSome(file_, buffer, capacity);
    // An empty optional is a read error, kept apart from 0, which means the end of the file.
    require(count.has_value(), "Cannot read runtime data");
    return *count;
}

CatalogStream openCatalogStream(std::string_view location, std::string_view resource, CancelFlag cancel) {
    checkCancel(cancel);
    require(isValidLocation(location), "Invalid catalog location");
    if (isHttpsLocation(location)) {
        return CatalogStream(openHttps(location, resource, cancel), cancel);
    }
    return CatalogStream(openLocal(location, resource), cancel);
}

korvel::Json readCatalogJson(std::string_view location, std::size_t limit, CancelFlag cancel) {
    CatalogStream stream = openCatalogStream(location, {}, cancel);
    std::string text;
    char piece[kJsonPiece];
    while (const std::size_t count = stream.read(piece, sizeof piece)) {
        // The subtraction cannot wrap, since each earlier pass kept text within limit. With limit
        // 20000, a first piece of 16384 leaves room for 3616 bytes.
        require(count <= limit - text.size(), "Oversized runtime metadata");
        text.append(piece, count);
    }
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string_view document = text;
    // Removed only after reading, so the mark's three bytes count towards limit.
    if (document.starts_with(kByteOrderMark)) {
        document.remove_prefix(kByteOrderMark.size());
    }
    return korvel::Json::parse(document);
}

}  // namespace hub
