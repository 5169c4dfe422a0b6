/*
 * Recognises the editor's files in two steps, first by relative path and then by content.
 * editorFileKind looks at the path alone, and checkEditorData tests the bytes against the format
 * that the path calls for. Screenshots are recognised by name only: checkEditorData returns false
 * for them.
 */
#include "runtimes/editor_files.h"

#include <algorithm>
#include <string>

#include "core/ascii.h"
#include "core/sha256.h"
#include "core/utf8.h"
#include "runtimes/install_files.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

const fs::path kPreviewFolder = "Cache/Previews";
constexpr std::string_view kPreviewHead = "KorvelPreview-1\n";
// 16 bytes of head, 64 of key and 64 of digest make 144; isPreview cuts the content at these same
// offsets.
constexpr std::size_t kPreviewPayloadStart = 144;
constexpr std::size_t kRecentLineLimit = 8;

bool isDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isScreenshotName(const std::string& name) {
    // 5 characters of "Shot-", 13 digits and 4 of ".png" make 22. The length is tested first, so
    // substr stays in range.
    return name.size() == 22 && name.starts_with("Shot-") && name.ends_with(".png") && isDigits(name.substr(5, 13));
}

// Not empty, ended by a line feed, no NUL, valid UTF-8.
bool isEditorText(std::string_view content) {
    return !content.empty() && content.back() == '\n' && content.find('\0') == std::string_view::npos &&
           korvel::isValidUtf8(content);
}

bool isBit(char c) { return c == '0' || c == '1'; }

bool isLayout(std::string_view content) {
    if (!content.starts_with("korvel-workspace 3\n")) {
        return false;
    }
    std::size_t position = 0;
    for (std::string_view marker :
         {"\nviewport ", "\nguides 1 ", "\ncollisions 1 ", "\nlibrary 1 ", "\ncollaboration 1 "}) {
        // Each search starts behind the previous marker, which enforces their order. The first
        // line's own line feed may serve as the start of "\nviewport ".
        position = content.find(marker, position);
        if (position == std::string_view::npos) {
            return false;
        }
        position += marker.size();
    }
    const std::string_view last = content.substr(position);
    // Exactly three flags such as "1 0 1" and a line feed may follow the last marker, so nothing
    // can be appended to the file.
    return last.size() == 6 && isBit(last[0]) && last[1] == ' ' && isBit(last[2]) && last[3] == ' ' && isBit(last[4]) &&
           last[5] == '\n';
}

bool isRecentList(std::string_view content) {
    std::size_t lines = 0;
    for (std::size_t start = 0; start < content.size(); ++lines) {
        // Relies on checkEditorData having run isEditorText: the final line feed it demands means
        // end is found for each line. With npos, end + 1 would wrap to 0 and reading would start
        // over.
        const std::size_t end = content.find('\n', start);
        const fs::path project = utf8Path(content.substr(start, end - start));
        // lines counts the lines already accepted, so eight pass and a ninth is refused. A blank
        // line fails too, as an empty path is not absolute.
        if (lines == kRecentLineLimit || !project.is_absolute() ||
            korvel::asciiLower(project.extension().native()) != ".korvelproj") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool isPreview(const fs::path& rel, std::string_view content) {
    // At least one payload byte is required, which also keeps the substr calls below in range.
    if (content.size() <= kPreviewPayloadStart || !content.starts_with(kPreviewHead)) {
        return false;
    }
    const std::string_view key = content.substr(16, 64);
    const std::string_view digest = content.substr(80, 64);
    // A key beginning "ab" belongs in "preview-v1-ab.rgba". The digest covers the payload only,
    // not the head or the key.
    return korvel::isSha256Hex(key) && rel.filename() == "preview-v1-" + std::string(key.substr(0, 2)) + ".rgba" &&
           digest == korvel::sha256Hex(content.substr(kPreviewPayloadStart));
}

}  // namespace

EditorFileKind editorFileKind(const fs::path& rel) {
    const std::string name = rel.filename().native();
    if (rel.parent_path() == kPreviewFolder) {
        return name.size() > 10 && name.starts_with("preview-v1-") && name.ends_with(".rgba") ? EditorFileKind::Preview
                                                                                              : EditorFileKind::None;
    }
    // The remaining kinds count only directly in the engine folder, so "sub/recent.txt" is None.
    if (rel.has_parent_path()) {
        return EditorFileKind::None;
    }
    if (isScreenshotName(name)) {
        return EditorFileKind::Screenshot;
    }
    if (rel == "studio.layout") {
        return EditorFileKind::Layout;
    }
    return rel == "recent.txt" ? EditorFileKind::RecentList : EditorFileKind::None;
}

bool checkEditorData(const fs::path& rel, std::string_view content) {
    // Previews branch off before isEditorText, whose rules for text do not suit their binary
    // payload.
    if (rel.parent_path() == kPreviewFolder) {
        return isPreview(rel, content);
    }
    if (!isEditorText(content)) {
        return false;
    }
    if (rel == "studio.layout") {
        return isLayout(content);
    }
    return rel == "recent.txt" && isRecentList(content);
}

}  // namespace hub
