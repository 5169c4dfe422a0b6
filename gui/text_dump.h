// The texts of one frame as a JSON file, so that tests of the built program can read what it
// showed and where.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "render/drevo/canvas.h"

namespace hub {

// A JSON array of {"text", "x", "y", "w", "h", "color"} in framebuffer pixels, colour as
// "#rrggbbaa"; texts wholly outside their clip are left out.
std::string textDump(const std::vector<drevo::DrawnText>& texts);

// Writes it atomically to the path.
void writeTextDump(const std::filesystem::path& path, const std::vector<drevo::DrawnText>& texts);

}  // namespace hub
