// The engine installation registry of the Hub: listing, resolving, registering, forgetting and
// the default.
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "core/hub.h"
#include "core/missing_version.h"
#include "core/normalize_path.h"
#include "core/text.h"
#include "core/version.h"
#include "runtimes/managed_record.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

// Paths of installations are compared by their bytes: the file system tells case apart.
bool samePath(const fs::path& a, const fs::path& b) { return a.native() == b.native(); }

// The first entry for a folder wins and a later one is dropped, so the order of the calls in
// runtimes() decides whether a folder counts as bundled, managed or registered.
void addRuntime(std::vector<Runtime>& list, Runtime runtime) {
    const bool listed =
        std::any_of(list.begin(), list.end(), [&](const Runtime& entry) { return samePath(entry.bin, runtime.bin); });
    if (!listed) {
        list.push_back(std::move(runtime));
    }
}

// Turns every failure to read into an empty result, so one broken installation cannot stop the
// listing; the callers choose what to show instead.
std::optional<Runtime> tryReadRuntime(const fs::path& folder) {
    try {
        return readRuntime(folder);
    } catch (...) {
        return std::nullopt;
    }
}

void addManaged(std::vector<Runtime>& list, const fs::path& versions) {
    std::error_code error;
    fs::directory_iterator entry(versions, error);
    // A folder that is missing or cannot be opened lists nothing; one that fails midway fails.
    if (error) {
        return;
    }
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().native();
        if (!isValidVersion(name) || !isManagedRuntime(entry->path())) {
            continue;
        }
        // Stands in when the folder cannot be read, so a damaged managed version is still listed
        // under its folder name.
        Runtime runtime{.bin = entry->path(), .version = name, .channel = "managed"};
        if (std::optional<Runtime> read = tryReadRuntime(entry->path())) {
            // The folder name must match the version found inside. A folder 1.2.0 that holds 1.3.0
            // is listed as 1.3.0 but not ready, so resolveRuntime and setDefault pass over it. The
            // comparison needs read->version and therefore comes before the move.
            const bool ready = read->ready && read->version == name;
            runtime = std::move(*read);
            runtime.ready = ready;
        }
        // Set after the move above, which replaces the whole entry.
        runtime.managed = true;
        addRuntime(list, std::move(runtime));
    }
    // A failed step leaves the iterator at its end, so the error alone tells it.
    if (error) {
        throw fs::filesystem_error("directory_iterator::operator++", versions, error);
    }
}

void addRegistered(std::vector<Runtime>& list, const korvel::Json& settings) {
    if (!settings.contains("installs")) {
        return;
    }
    for (const korvel::Json& install : settings.at("installs").asArray()) {
        // Holds what was stored at registration and is listed only when the folder cannot be read;
        // a successful read replaces the stored version and channel.
        Runtime runtime{.bin = korvel::fromUtf8(install.getString("bin", "")),
                        .version = install.getString("version", ""),
                        .channel = "local"};
        // A relative entry would be read against the working folder; it stays not ready.
        std::optional<Runtime> read = runtime.bin.is_absolute() ? tryReadRuntime(runtime.bin) : std::nullopt;
        addRuntime(list, read ? std::move(*read) : std::move(runtime));
    }
}

// The ready entry named by the setting, else the first ready entry, in discovery order.
void markDefault(std::vector<Runtime>& list, const fs::path& chosen) {
    Runtime* candidate = nullptr;
    for (Runtime& runtime : list) {
        // The first ready entry is taken provisionally and gives way to the chosen one. With A, B
        // and C ready and C chosen, the candidate goes from A to C; if C is not ready or not
        // listed, A remains.
        if (runtime.ready && (candidate == nullptr || samePath(runtime.bin, chosen))) {
            candidate = &runtime;
        }
    }
    if (candidate != nullptr) {
        candidate->isDefault = true;
    }
}

// Valid versions newest first, then the others; equal versions keep discovery order.
void sortByVersion(std::vector<Runtime>& list) {
    // Two invalid versions are unordered both ways, as two equal ones are, which keeps the
    // ordering consistent as stable_sort requires. For example, 2.0.0, an invalid text and 3.0.0
    // become 3.0.0, 2.0.0 and the invalid text.
    std::stable_sort(list.begin(), list.end(), [](const Runtime& a, const Runtime& b) {
        return isValidVersion(a.version) && (!isValidVersion(b.version) || versionLess(b.version, a.version));
    });
}

korvel::Json::Array installsOf(const korvel::Json& settings) {
    return settings.contains("installs") ? settings.at("installs").asArray() : korvel::Json::Array();
}

// Drops every registration of the folder; whether there was one.
bool dropRegistrations(korvel::Json::Array& installs, const std::string& folder) {
    const auto kept = std::remove_if(installs.begin(), installs.end(), [&](const korvel::Json& install) {
        return install.getString("bin", "") == folder;
    });
    // Read before the erase, which invalidates kept.
    const bool dropped = kept != installs.end();
    installs.erase(kept, installs.end());
    return dropped;
}

}  // namespace

std::vector<Runtime> Hub::runtimes() const {
    std::vector<Runtime> list;
    // Unlike managed and registered folders, a program folder that cannot be read leaves no entry.
    if (std::optional<Runtime> bundled = tryReadRuntime(programDir_)) {
        bundled->bundled = true;
        addRuntime(list, std::move(*bundled));
    }
    addManaged(list, versionsDirectory());
    addRegistered(list, settings_);
    // Must come before the sort: the fallback default is the first ready entry in discovery order,
    // and after sorting it would be the newest version instead.
    markDefault(list, korvel::fromUtf8(settings_.getString("default", "")));
    sortByVersion(list);
    return list;
}

Runtime Hub::resolveRuntime(std::string_view version) const {
    if (!version.empty() && !isValidVersion(version)) {
        throw std::runtime_error("Expected an exact Korvel version");
    }
    std::optional<Runtime> found;
    for (Runtime& runtime : runtimes()) {
        if (!runtime.ready || (!version.empty() && runtime.version != version)) {
            continue;
        }
        // Among several installations of the same version the default wins; without it, the first
        // match in sorted order is used. An empty version matches every ready entry, so it yields
        // the default.
        if (runtime.isDefault) {
            return runtime;
        }
        if (!found) {
            found = std::move(runtime);
        }
    }
    if (!found) {
        // The flag tells whether a catalog is in force. Hub::install catches this type when
        // nothing is installed yet.
        throw MissingVersion(std::string(version), !feed().empty());
    }
    return *found;
}

void Hub::registerRuntime(const fs::path& folder) {
    const fs::path normal = normalizePath(folder);
    // Called directly and not through tryReadRuntime, so the reason for a failed read reaches the
    // caller.
    const Runtime runtime = readRuntime(normal);
    if (!runtime.ready) {
        throw std::runtime_error("Incomplete Korvel installation");
    }
    const std::vector<Runtime> listed = runtimes();
    // Bundled and managed folders count as listed too, so registering one of them writes nothing.
    if (std::any_of(listed.begin(), listed.end(), [&](const Runtime& entry) { return samePath(entry.bin, normal); })) {
        return;
    }
    const std::string text = korvel::toUtf8(normal);
    update([&](korvel::Json& settings) {
        korvel::Json::Array installs = installsOf(settings);
        // Removing entries with the same text first leaves exactly one registration of the folder.
        dropRegistrations(installs, text);
        installs.push_back(korvel::Json{{"bin", text}, {"version", runtime.version}});
        settings.member("installs") = std::move(installs);
    });
}

void Hub::forgetRuntime(const fs::path& folder) {
    const std::string text = korvel::toUtf8(normalizePath(folder));
    update([&](korvel::Json& settings) {
        korvel::Json::Array installs = installsOf(settings);
        // Matches stored text without reading the installation, so a broken build can be
        // forgotten. A bundled or managed folder without a registration ends in this error.
        if (!dropRegistrations(installs, text)) {
            throw std::runtime_error("Only a manually registered build can be forgotten");
        }
        settings.member("installs") = std::move(installs);
        // A default pointing at the forgotten build is cleared, and markDefault falls back to the
        // first ready entry.
        if (settings.getString("default", "") == text) {
            settings.member("default") = "";
        }
    });
}

void Hub::setDefault(const fs::path& folder) {
    const fs::path normal = normalizePath(folder);
    const std::vector<Runtime> listed = runtimes();
    const auto chosen = std::find_if(listed.begin(), listed.end(),
                                     [&](const Runtime& entry) { return entry.ready && samePath(entry.bin, normal); });
    if (chosen == listed.end()) {
        throw std::runtime_error("Choose a registered and complete Korvel installation");
    }
    // forgetRuntime and Hub::remove compare the default as text, so it is stored in the same UTF-8
    // form they build.
    const std::string text = korvel::toUtf8(chosen->bin);
    update([&](korvel::Json& settings) { settings.member("default") = text; });
}

}  // namespace hub
