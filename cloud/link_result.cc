/*
 * Names link result files and reads a project path back from one. linkResultName makes a random
 * name, and readResolvedProject accepts a file that holds one absolute path to an existing
 * manifest and nothing else. Its failed checks all end in the same message.
 */
#include <cstdint>
#include <stdexcept>
#include <string>

#include "cloud/project_links.h"
#include "core/ascii.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/random.h"

namespace hub {

namespace {

constexpr std::uint64_t kResultLimit = 131072;

}  // namespace

std::string linkResultName() {
    unsigned char bytes[16];
    if (!korvel::platform::fillRandom(bytes, sizeof bytes)) throw std::runtime_error("Cannot name link result");
    // A random GUID (version 4, RFC 4122 variant) in registry form.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // Keeps the low six bits and sets the top two to 10: 0xFF becomes 0xBF, so this byte's first
    // digit is 8, 9, A or B.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name = "resolve-{";
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) name += '-';
        name += kHex[bytes[i] >> 4];
        name += kHex[bytes[i] & 0x0F];
    }
    return name + "}.txt";
}

std::filesystem::path readResolvedProject(const std::filesystem::path& resultFile) {
    // It throws on every call, so code after a failed test is not reached and may, for example,
    // dereference status.
    const auto refuse = [] { throw std::runtime_error("The editor did not return a valid absolute project path"); };
    const korvel::platform::OpenedFile opened = korvel::platform::openWithoutFollowing(resultFile);
    if (!opened.file) refuse();
    const auto status = korvel::platform::fileStatus(opened.file);
    if (!status || !status->regular || status->links != 1 || status->size < 1 || status->size > kResultLimit) {
        refuse();
    }
    std::string content(static_cast<std::size_t>(status->size), '\0');
    if (!korvel::platform::readExactly(opened.file, content.data(), content.size())) refuse();
    // The length 3 is given because the set includes a NUL, at which a plain literal would end.
    // Even a final line break is refused.
    if (content.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos ||
        content.starts_with("\xEF\xBB\xBF")) {
        refuse();
    }
    const std::filesystem::path path = korvel::fromUtf8(content);
    std::error_code error;
    if (!path.is_absolute() || !korvel::equalsIgnoringCase(path.extension().string(), kManifestExtension) ||
        !std::filesystem::is_regular_file(path, error)) {
        refuse();
    }
    return path;
}

}  // namespace hub
