/*
 * Finds, reads and checks the cover files of a project. findProjectCover collects the candidate
 * files, decides whether the cached cover still holds and loads the first one that decodes.
 * chooseCoverFile and checkCoverReplaceable serve the replacing of a cover: one vets the new file,
 * the other the file to be overwritten. All of them read through readOpened, which works on an
 * open handle and enforces the size limit.
 */
#include "gui/covers_files.h"

#include <span>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "core/file_checks.h"
#include "core/file_times.h"
#include "core/hub_home.h"
#include "core/sha256.h"
#include "core/text.h"
#include "gui/view.h"
#include "platform/files.h"
#include "platform/png.h"
#include "render/image/decode_budget.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
namespace platform = korvel::platform;

constexpr const char* kChooseCover = "Choose a PNG file";
constexpr const char* kCoverTooLarge = "Cover exceeds 16 MiB";
constexpr const char* kCannotReplace = "Cannot replace this Cover.png. Check the file in the file manager.";

std::optional<platform::EntryStatus> statusOf(const fs::path& path) {
    std::error_code error;
    return platform::entryStatusAt(platform::Handle(), path, false, error);
}

// Reads the open file to its end, failing past the limit.
CoverBytes readOpened(const platform::Handle& file, std::size_t limit) {
    const std::optional<platform::FileStatus> status = platform::fileStatus(file);
    if (!status || !status->regular) return {CoverRead::NotOrdinary, {}};
    if (status->size > limit) return {CoverRead::TooLarge, {}};
    CoverBytes read{CoverRead::Read, {}};
    // One byte past the limit tells a file that grew since its size was asked.
    read.bytes.resize(static_cast<std::size_t>(status->size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == read.bytes.size()) {
            // A buffer one byte over the limit that is full proves the file too large. With a
            // limit of 16 and a reported size of 10, the buffer starts at 11, grows to 17 and
            // fails once all 17 are filled.
            if (read.bytes.size() > limit) return {CoverRead::TooLarge, {}};
            read.bytes.resize(std::min(limit + 1, read.bytes.size() * 2));
        }
        const std::optional<std::size_t> got =
            platform::readSome(file, read.bytes.data() + filled, read.bytes.size() - filled);
        // No value is a read error, while zero bytes mean the end of the file.
        if (!got) return {CoverRead::Failed, {}};
        if (*got == 0) break;
        filled += *got;
    }
    if (filled > limit) return {CoverRead::TooLarge, {}};
    read.bytes.resize(filled);
    return read;
}

// The project's cover files in the order they are tried.
std::vector<fs::path> candidatePaths(const Project& project) {
    const fs::path folder = project.file.parent_path();
    const fs::path local = folder / ".korvel" / "Cover.png";
    if (project.preferProjectCover) return {folder / "Cover.png", folder / "Assets" / "Cover.png", local};
    return {local, folder / "Cover.png", folder / "Assets" / "Cover.png"};
}

// Order counts, so switching preferProjectCover is seen as a change when both kinds of cover
// exist.
bool sameCandidates(const std::vector<Cover::Candidate>& a, const std::vector<Cover::Candidate>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].path != b[i].path || a[i].writeTime != b[i].writeTime) return false;
    }
    return true;
}

// The thumbnail of one candidate; none when it cannot be used.
std::optional<korvel::Image> loadCandidate(const fs::path& path) {
    CoverBytes read = readCoverBytes(path, kCoverFileLimit);
    if (read.result != CoverRead::Read || read.bytes.empty()) return std::nullopt;
    try {
        // The budget applies while this object lives, so it must stand before the decoding and in
        // the same scope.
        const korvel::DecodeBudgetScope budget(kCoverDecodeBudget);
        const auto* data = reinterpret_cast<const unsigned char*>(read.bytes.data());
        return makeCoverThumbnail(korvel::decodeImage({data, read.bytes.size()}));
    } catch (const std::exception&) {
        // A file that cannot be decoded is skipped, so that findProjectCover goes on to the next
        // candidate.
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::int64_t> ordinaryFileTime(const fs::path& path) {
    // The parent is checked as well as the file, so a path whose parent entry is not a plain
    // folder gives no time.
    const std::optional<platform::EntryStatus> folder = statusOf(path.parent_path());
    if (!folder || folder->kind != platform::EntryKind::Folder) return std::nullopt;
    const std::optional<platform::EntryStatus> file = statusOf(path);
    if (!file || file->kind != platform::EntryKind::File) return std::nullopt;
    return fileTimeUnits(file->writeSeconds, file->writeNanoseconds);
}

CoverBytes readCoverBytes(const fs::path& path, std::size_t limit) {
    // This looks at the name before opening it. The name may lead elsewhere by the time of the
    // open, which is why readOpened asks the open handle again.
    if (!ordinaryFileTime(path)) return {CoverRead::NotOrdinary, {}};
    const platform::OpenedFile opened = platform::openWithoutFollowing(path);
    if (!opened.file) {
        return {opened.failure == platform::OpenedFile::Failure::Other ? CoverRead::Failed : CoverRead::NotOrdinary,
                {}};
    }
    return readOpened(opened.file, limit);
}

void findProjectCover(Cover& cover, const Project& project, std::int64_t& stamp) {
    // Cleared first, so one request leads to one search whatever it finds.
    cover.needsCheck = false;
    std::vector<Cover::Candidate> candidates;
    for (const fs::path& path : candidatePaths(project)) {
        if (const std::optional<std::int64_t> written = ordinaryFileTime(path)) {
            candidates.push_back({path, *written});
        }
    }
    const std::int64_t version = std::max(fileTimeUnits(project.modified, 0), project.markerTime);
    // The project's own version matters only without cover files, when the picture comes from a
    // render. With a Cover.png in place, editing the project does not reload it.
    const bool unchanged = sameCandidates(candidates, cover.candidates) && (!candidates.empty() || version == cover.version);
    // A render in flight or done already stays: its result still belongs to this entry, and a
    // reload on every focus gain must not run the editor again for the same files.
    if (unchanged && (!cover.image.rgba.empty() || cover.key != 0)) return;
    cover.candidates = std::move(candidates);
    cover.version = version;
    cover.image = {};
    cover.withCloud = false;
    // Key 0 tells View::cover that nothing is loaded or under way, and without candidates it may
    // then start a render.
    cover.key = 0;
    for (const Cover::Candidate& candidate : cover.candidates) {
        if (std::optional<korvel::Image> image = loadCandidate(candidate.path)) {
            cover.image = std::move(*image);
            // A fresh number for each loaded image, so a replaced cover is not drawn under the key
            // of the old one.
            cover.key = stamp++;
            return;
        }
    }
}

fs::path previewPath(const fs::path& projectFile) {
    try {
        const fs::path folder = validateHubFolder(hubHome() / "Previews");
        // The hash of the full path gives a name of fixed length without separators, and projects
        // in different folders get different files. Any failure here yields an empty path.
        const fs::path file = folder / (korvel::sha256Hex(korvel::toUtf8(projectFile)) + ".cover");
        checkOrdinaryPath(file, false);
        return file;
    } catch (const std::exception&) {
        return {};
    }
}

std::string chooseCoverFile(const fs::path& path) {
    CoverBytes read = readCoverBytes(path, kCoverFileLimit);
    switch (read.result) {
        case CoverRead::NotOrdinary:
        case CoverRead::Failed:
            throw std::runtime_error(kChooseCover);
        case CoverRead::TooLarge:
            throw std::runtime_error(kCoverTooLarge);
        case CoverRead::Read:
            break;
    }
    // The length is tested first so that the signature check has its eight bytes.
    if (read.bytes.size() < 8 || !platform::startsWithPngSignature(read.bytes)) throw std::runtime_error(kChooseCover);
    const korvel::DecodeBudgetScope budget(kCoverDecodeBudget);
    const auto* data = reinterpret_cast<const unsigned char*>(read.bytes.data());
    // Decoded only to learn whether it can be; the image is dropped and an exception goes to the
    // caller. What is returned are the file's own bytes.
    korvel::decodeImage({data, read.bytes.size()});
    // The move is needed because returning a member of a local object would otherwise copy it.
    return std::move(read.bytes);
}

std::string checkCoverReplaceable(const fs::path& target) {
    const platform::OpenedFile opened = platform::openWithoutFollowing(target);
    // An empty result means there is no file to replace, while an existing one yields the hash of
    // its content. This and the link case come before the general test for a missing handle, which
    // would hide them.
    if (opened.failure == platform::OpenedFile::Failure::Missing) return {};
    if (opened.failure == platform::OpenedFile::Failure::Link) throw std::runtime_error(kCannotReplace);
    if (!opened.file) throw std::runtime_error("Cannot check the existing cover");
    const std::optional<platform::FileStatus> status = platform::fileStatus(opened.file);
    if (!status) throw std::runtime_error("Cannot check the existing cover");
    // A link count other than 1 means the same file is also reachable under another name, so it is
    // refused along with files that are not regular, not writable by their owner or over the
    // limit.
    if (!status->regular || status->links != 1 || !status->ownerWritable || status->size > kCoverFileLimit) {
        throw std::runtime_error(kCannotReplace);
    }
    // Hashed from the file that was checked, not from whatever the name leads to by now.
    const CoverBytes read = readOpened(opened.file, kCoverFileLimit);
    // Still possible after the size check, when the file grows before it is read.
    if (read.result == CoverRead::TooLarge) throw std::runtime_error(kCannotReplace);
    if (read.result != CoverRead::Read) throw std::runtime_error("Cannot check the existing cover");
    return korvel::sha256Hex(read.bytes);
}

}  // namespace hub
