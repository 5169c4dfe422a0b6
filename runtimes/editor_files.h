// The files the engine's editor writes into its own folder, recognised only when their content
// matches their exact format: the workspace layout, the recent-project list, preview cache
// files and screenshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace hub {

enum class EditorFileKind { None, Screenshot, Layout, RecentList, Preview };

// The kind a path relative to the engine folder names; a preview is named here only by its
// "preview-v1-" beginning and ".rgba" end.
EditorFileKind editorFileKind(const std::filesystem::path& rel);

// Whether the content matches the format of the layout, recent list or preview the path names.
bool checkEditorData(const std::filesystem::path& rel, std::string_view content);

inline constexpr std::uint64_t kEditorDataLimit = 1572864;
inline constexpr std::uint64_t kScreenshotMinimum = 57;

// The first 16 and the last 12 bytes of a screenshot: PNG signature with an IHDR header, and
// the IEND chunk.
inline constexpr std::string_view kScreenshotHead("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16);
inline constexpr std::string_view kScreenshotTail("\x00\x00\x00\x00IEND\xAE\x42\x60\x82", 12);

}  // namespace hub
