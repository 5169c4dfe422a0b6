/*
 * Chooses font files for the theme by trying candidates in order and taking the first that is a
 * regular file. resolveUiFonts runs that search for each role and lets its exceptions through, so
 * a role without a font fails the whole set.
 */
#include "gui/fonts.h"

#include <optional>
#include <stdexcept>

#include "core/text.h"
#include "platform/files.h"
#include "render/ui/system_fonts.h"

namespace hub {
namespace {

bool isRegularFile(const std::optional<std::filesystem::path>& path) {
    // An empty optional counts as no file, so a search that found nothing simply moves on to the
    // next candidate.
    return path && korvel::platform::entryKind(*path) == korvel::platform::EntryKind::File;
}

}  // namespace

std::filesystem::path findUiFont(std::string_view name, bool emphasis) {
    // The colon is refused too, since on Windows a name such as C:font carries a drive.
    if (name.find_first_of("/\\:") != std::string_view::npos) {
        throw std::invalid_argument("Expected a font filename in the Hub theme");
    }
    // The theme's own name must be a valid file name even when an earlier candidate wins.
    const std::filesystem::path themeFile = korvel::fromUtf8(name);
    std::optional<std::filesystem::path> candidate = korvel::bestSystemFont("sans-serif", emphasis);
    if (isRegularFile(candidate)) return *candidate;
    if (!themeFile.empty()) {
        candidate = korvel::findSystemFont(name);
        if (isRegularFile(candidate)) return *candidate;
    }
    candidate = korvel::bestSystemFont("Liberation Sans", emphasis);
    if (isRegularFile(candidate)) return *candidate;
    throw std::runtime_error("No UI font found in the system fonts");
}

korvel::UiFonts resolveUiFonts(const korvel::Theme& theme) {
    korvel::UiFonts fonts;
    fonts.regular = findUiFont(theme.font, false);
    fonts.emphasis = findUiFont(theme.emphasis, true);
    // An empty name means no symbols font, so no search is made and nothing can throw.
    if (!theme.symbols.empty()) fonts.symbols = findUiFont(theme.symbols, false);
    fonts.weight = theme.weight;
    fonts.emphasisWeight = theme.emphasisWeight;
    return fonts;
}

}  // namespace hub
