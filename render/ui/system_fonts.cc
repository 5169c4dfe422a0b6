/*
 * Asks fontconfig for font file paths, either the whole listing or the best match for a family.
 * Both routes load a configuration per call and hold fontconfig's objects in unique_ptrs, so early
 * returns release them too. Paths from the listing and from the match are read by the same helper,
 * and a failure comes back as an empty vector or nullopt.
 */
#include "render/ui/system_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

#include "core/ascii.h"

namespace korvel {
namespace {

struct ConfigRelease {
    void operator()(FcConfig* config) const noexcept { FcConfigDestroy(config); }
};
struct PatternRelease {
    void operator()(FcPattern* pattern) const noexcept { FcPatternDestroy(pattern); }
};
struct ObjectSetRelease {
    void operator()(FcObjectSet* set) const noexcept { FcObjectSetDestroy(set); }
};
struct FontSetRelease {
    void operator()(FcFontSet* set) const noexcept { FcFontSetDestroy(set); }
};
using Config = std::unique_ptr<FcConfig, ConfigRelease>;
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;

// A configuration read afresh, so the current FONTCONFIG_FILE holds.
Config loadConfig() { return Config(FcInitLoadConfigAndFonts()); }

// The string belongs to the pattern, so it is copied into a path while the pattern still lives.
std::optional<std::filesystem::path> fileOf(const FcPattern* pattern) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return std::nullopt;
    return std::filesystem::path(reinterpret_cast<const char*>(file));
}

}  // namespace

std::vector<std::filesystem::path> systemFontFiles() {
    const Config config = loadConfig();
    std::vector<std::filesystem::path> files;
    if (!config) return files;
    const Pattern pattern(FcPatternCreate());
    const std::unique_ptr<FcObjectSet, ObjectSetRelease> objects(FcObjectSetBuild(FC_FILE, nullptr));
    const std::unique_ptr<FcFontSet, FontSetRelease> fonts(FcFontList(config.get(), pattern.get(), objects.get()));
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        if (auto file = fileOf(fonts->fonts[i])) files.push_back(std::move(*file));
    }
    // std::unique drops equal neighbours only, so the sort has to come first.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

// Lists the fonts again on each call; when two folders hold the same file name, the first path in
// sorted order wins.
std::optional<std::filesystem::path> findSystemFont(std::string_view fileName) {
    for (const std::filesystem::path& file : systemFontFiles()) {
        if (equalsIgnoringCase(file.filename().string(), fileName)) return file;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> bestSystemFont(const char* family, bool bold) {
    const Config config = loadConfig();
    if (!config) return std::nullopt;
    const Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // FcFontMatch expects a pattern that went through both substitutions: the configuration's
    // rules first, then defaults for what is still unset.
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(config.get(), pattern.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;
    // The match is the closest font, so its file may belong to another family when the requested
    // one is not installed.
    return fileOf(match.get());
}

}  // namespace korvel
