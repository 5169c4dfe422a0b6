// The UI fonts KorvelHub draws with, chosen among the system's fonts by the theme.
#pragma once

#include <filesystem>
#include <string_view>

#include "render/ui/theme.h"
#include "render/ui/ui_font.h"

namespace hub {

// Regular, emphasis and the theme's symbols font (empty when it names none), with its weights.
korvel::UiFonts resolveUiFonts(const korvel::Theme& theme);

// The first usable candidate: the system's sans-serif font, the theme's file, Liberation Sans.
// Throws "Expected a font filename in the Hub theme" for a name that holds a folder, and "No
// UI font found in the system fonts" when no candidate is a regular file.
std::filesystem::path findUiFont(std::string_view name, bool emphasis);

}  // namespace hub
