/*
 * Turns the command line into HubOptions, reading it once from left to right. Arguments is the
 * cursor that hands out options and their values, and a repeated option overrides the earlier one.
 * Ranges are checked after the last argument, so the order of options does not matter. Anything
 * unknown, missing or out of range throws std::invalid_argument.
 */
#include "gui/options.h"

#include <array>
#include <stdexcept>
#include <string>

namespace hub {
namespace {

// The index is the page number stored in HubOptions, so the order must stay as it is: "installs"
// gives 1.
constexpr std::array<std::string_view, 3> kPages = {"projects", "installs", "settings"};

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::int32_t parsePage(std::string_view name) {
    for (std::size_t page = 0; page < kPages.size(); ++page) {
        if (name == kPages[page]) return static_cast<std::int32_t>(page);
    }
    throw std::invalid_argument("Unknown page");
}

// The option values in order; each one must be there.
class Arguments {
public:
    Arguments(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}
    bool more() const { return next_ < argc_; }
    // Does no check of its own; call it only after more() has returned true.
    std::string_view take() { return argv_[next_++]; }
    // Takes the next argument whatever it looks like, so in "--capture --hidden" the second word
    // becomes the path.
    std::string_view value() {
        if (!more()) throw std::invalid_argument("Missing value");
        return take();
    }

private:
    int argc_;
    const char* const* argv_;
    // Starts at 1 to pass over the program name.
    int next_ = 1;
};

}  // namespace

std::int32_t parseDecimal(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && isSpace(text[at])) ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    const std::size_t digits = at;
    // The magnitude stops growing once it is out of range, so it cannot overflow.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    // Held in 64 bits. For "99999999999" the tenth digit brings it to 9999999999, above the limit,
    // and the last digit is then skipped but still consumed.
    std::int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[at] - '0');
    }
    if (at == digits) throw std::invalid_argument("invalid stoi argument");
    // The negative side reaches one further: "-2147483648" is accepted and "2147483648" is not.
    if (magnitude > (negative ? kLimit : kLimit - 1)) throw std::invalid_argument("stoi argument out of range");
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

HubOptions parseOptions(int argc, const char* const* argv) {
    HubOptions options;
    Arguments arguments(argc, argv);
    while (arguments.more()) {
        const std::string_view option = arguments.take();
        if (option == "--page") {
            options.page = parsePage(arguments.value());
        } else if (option == "--capture") {
            const std::string_view path = arguments.value();
            options.capture = path.empty() ? std::filesystem::path() : std::filesystem::absolute(path);
        } else if (option == "--hidden") {
            options.hidden = true;
        } else if (option == "--list") {
            options.list = true;
        } else if (option == "--validate") {
            options.validate = true;
        } else if (option == "--size") {
            // Both values are taken before either is parsed, so a missing height is reported ahead
            // of a malformed width.
            const std::string_view width = arguments.value();
            const std::string_view height = arguments.value();
            options.width = parseDecimal(width);
            options.height = parseDecimal(height);
        } else if (option == "--frames") {
            options.frames = parseDecimal(arguments.value());
        } else {
            throw std::invalid_argument("Expected --project FILE or --open-project-link URI");
        }
    }
    if (options.width < 800 || options.width > 7680 || options.height < 500 || options.height > 4320 ||
        options.frames < 0) {
        throw std::invalid_argument("Invalid window size or frame limit");
    }
    // Zero frames means no limit, which would leave a hidden window running without end. An
    // explicit count is kept.
    if (options.hidden && options.frames == 0) options.frames = 2;
    return options;
}

}  // namespace hub
