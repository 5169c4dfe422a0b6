/*
 * Loads the settings of a storage folder as JSON, with a bare schema 1 document standing in when
 * the file does not exist.
 */
#include "core/hub_settings.h"

#include <stdexcept>

#include "core/file_checks.h"
#include "core/storage_names.h"

namespace hub {

korvel::Json readSettings(const std::filesystem::path& home) {
    const std::filesystem::path file = home / kSettingsFileName;
    korvel::Json settings = checkOrdinaryPath(file, false) ? korvel::Json::parse(readFileLimited(file, kSettingsLimit))
                                                           : korvel::Json{{"schema", 1}};
    // A file without a schema reads as 0 and is refused too.
    if (settings.getInt("schema", 0) != 1) {
        throw std::runtime_error("Unsupported Korvel Hub settings");
    }
    return settings;
}

}  // namespace hub
