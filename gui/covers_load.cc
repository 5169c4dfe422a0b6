/*
 * Produces project cover thumbnails from a blob downloaded from the cloud, from the editor's
 * preview file, or from what a launched editor writes to its output. Each picture is decoded by
 * thumbnailOf inside a decode budget that the public entry function opens first. fetchCloudCover
 * and renderProjectCover turn a std::exception into an empty image, so their callers see a missing
 * cover and no error. runCoverEditor throws instead, and renderProjectCover catches that.
 */
#include <array>
#include <chrono>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>

#include "cloud/cloud_id.h"
#include "cloud/cloud_token.h"
#include "core/file_times.h"
#include "core/launch.h"
#include "core/sha256.h"
#include "core/text.h"
#include "core/version.h"
#include "gui/covers_files.h"
#include "gui/view.h"
#include "opening/launch_plan.h"
#include "platform/files.h"
#include "platform/png.h"
#include "platform/process.h"
#include "render/image/decode_budget.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
namespace platform = korvel::platform;

constexpr std::uint64_t kRenderDecodeBudget = 16ull * 1024 * 1024;
// One MiB of picture plus the 64 header bytes that previewCover skips.
constexpr std::size_t kPreviewLimit = 1024 * 1024 + 64;
constexpr std::size_t kPreviewHeader = 64;
constexpr std::size_t kEditorOutputLimit = 1024 * 1024;
constexpr int kWaitSliceMs = 15;

korvel::Image thumbnailOf(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    return makeCoverThumbnail(korvel::decodeImage({data, bytes.size()}));
}

// The installation that renders the cover: a ready one that can, not older than the pin; the
// pinned version itself, else the default, else the first.
const Runtime* coverEngine(const std::vector<Runtime>& installs, const std::string& pin) {
    // Points into installs, so the result is good only while that vector stays unchanged.
    const Runtime* chosen = nullptr;
    for (const Runtime& install : installs) {
        if (!install.ready || !install.projectCover) continue;
        if (!pin.empty() && versionLess(install.version, pin)) continue;
        if (!pin.empty() && install.version == pin) return &install;
        // A later default replaces an earlier choice, but with a pin the search goes on, because
        // the exact version may still follow. With pin 1.2 and installs 1.1, 1.3, 1.4 (default),
        // 1.2, the first is skipped, 1.3 and then 1.4 are held, and 1.2 is returned.
        if (chosen == nullptr || install.isDefault) chosen = &install;
        if (install.isDefault && pin.empty()) return chosen;
    }
    return chosen;
}

// The picture of the editor's preview file when it is at least as new as the project.
std::optional<korvel::Image> previewCover(const fs::path& projectFile, std::int64_t version) {
    try {
        const fs::path preview = previewPath(projectFile);
        if (preview.empty()) return std::nullopt;
        const std::optional<std::int64_t> written = ordinaryFileTime(preview);
        // Both are write times on the same scale; an older preview shows a state before the last
        // save, so it counts as none.
        if (!written || *written < version) return std::nullopt;
        const CoverBytes read = readCoverBytes(preview, kPreviewLimit);
        // The size test also keeps substr below from throwing on a file shorter than the header.
        if (read.result != CoverRead::Read || read.bytes.size() < kPreviewHeader) return std::nullopt;
        return thumbnailOf(std::string_view(read.bytes).substr(kPreviewHeader));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Reads what waits in the pipe, keeping up to limit bytes and one more; false when nothing was
// waiting. The pipe is closed at its end, so later waits no longer wake on it.
bool readWaiting(platform::Handle& pipe, std::string& bytes, std::size_t limit) {
    if (!pipe) return false;
    std::array<char, 4096> piece;
    const std::optional<std::size_t> count = platform::readWaiting(pipe.get(), piece.data(), piece.size());
    if (!count) return false;
    // A count of zero means the end of the pipe, while an empty optional above means nothing is
    // there yet.
    if (*count == 0) {
        pipe.reset();
        return false;
    }
    // Past the limit the bytes are dropped but still read, so the editor never blocks on a full
    // pipe. With 1048570 bytes held and 4096 read, 7 are kept; that makes limit + 1, which marks
    // the output as too large. The inner min stops the unsigned subtraction from wrapping.
    bytes.append(piece.data(), std::min(*count, limit + 1 - std::min(bytes.size(), limit + 1)));
    return true;
}

}  // namespace

korvel::Image fetchCloudCover(std::string server, std::string projectId, std::string sha256, std::int64_t size) {
    try {
        // A negative size would turn into a huge download limit in the cast below.
        if (size < 0) return {};
        const std::string token = korvel::cloud::currentToken(server);
        const std::string bytes = korvel::cloud::download(korvel::cloud::projectPath(projectId, "blobs/" + sha256),
                                                          token, static_cast<std::uint64_t>(size));
        // The hash is compared before any decoding, so only the bytes the caller named reach the
        // decoder.
        if (bytes.size() <= 7 || !platform::startsWithPngSignature(bytes) || korvel::sha256Hex(bytes) != sha256) {
            return {};
        }
        const korvel::DecodeBudgetScope budget(kCoverDecodeBudget);
        return thumbnailOf(bytes);
    } catch (const std::exception&) {
        return {};
    }
}

std::string runCoverEditor(const korvel::LaunchCommand& command, EditorLimits limits) {
    korvel::Job job = korvel::Job::create();
    platform::Handle output;
    const platform::Handle process =
        korvel::launchProcess(command, false, &output, korvel::CaptureStream::Output, {}, nullptr, &job);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.timeoutMs);
    std::string bytes;
    try {
        // The time and stop checks come before each read, so an editor that writes without pause
        // cannot outrun them. After the exit is seen, the loop goes round until nothing waits,
        // which keeps output written just before the end.
        for (bool ended = false;;) {
            if (std::chrono::steady_clock::now() >= deadline || (limits.stop != nullptr && limits.stop->load())) {
                throw std::runtime_error("The editor did not render the project cover in time.");
            }
            if (readWaiting(output, bytes, kEditorOutputLimit)) continue;
            if (ended) break;
            // The wait also wakes on output; -1 stands in once the pipe is closed. The short slice
            // bounds how late a stop request is noticed.
            ended = platform::waitForExit(process.get(), kWaitSliceMs, output ? output.get() : -1);
        }
    } catch (...) {
        // The whole group goes, so nothing the editor started is left running.
        job.close();
        platform::terminate(process.get());
        throw;
    }
    const int code = platform::waitExitCode(process.get());
    if (code != 0 || bytes.size() > kEditorOutputLimit) {
        throw std::runtime_error("The editor could not render the project cover.");
    }
    return bytes;
}

korvel::Image renderProjectCover(const Project& project, const std::vector<Runtime>& installs, std::int64_t version,
                                 bool withCloud, EditorLimits limits) {
    try {
        const korvel::DecodeBudgetScope budget(kRenderDecodeBudget);
        const Runtime* engine = coverEngine(installs, project.version);
        // With cloud details the preview is passed over in favour of a fresh render, unless there
        // is no engine; then the preview is the last resort.
        if (!withCloud || engine == nullptr) {
            if (std::optional<korvel::Image> preview = previewCover(project.file, version)) return std::move(*preview);
            if (engine == nullptr) return {};
        }
        korvel::LaunchCommand command = runtimeToolCommand(*engine, project, "editor", false);
        command.args = {"--project-cover", korvel::toUtf8(project.file)};
        if (withCloud) {
            command.args.insert(command.args.end(), {"--id", project.cloudId, "--origin", project.endpoint,
                                                     "--revision", std::to_string(project.revision)});
        }
        return thumbnailOf(runCoverEditor(command, limits));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace hub
