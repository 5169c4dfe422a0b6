/*
 * Reads the head of a manifest's text as tokens and turns it into a format number and a name, or
 * throws.
 */
#include "core/project_manifest.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "core/text.h"
#include "core/utf8.h"

namespace hub {

ManifestHead parseManifestHead(const std::string& text, const std::filesystem::path& manifest) {
    std::istringstream in(text);
    // The classic locale keeps the digit grouping of a global locale out of the format number.
    in.imbue(std::locale::classic());
    std::string magic;
    long long format = 0;
    std::string key;
    std::string name;
    in >> magic >> format >> key >> std::quoted(name);
    if (!in || magic != "korvel-project" || format < 2 || key != "name" || name.empty() || !korvel::isValidUtf8(name)) {
        throw std::runtime_error("Invalid project manifest: " + korvel::toUtf8(manifest));
    }
    return {.format = format, .name = std::move(name)};
}

}  // namespace hub
