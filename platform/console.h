// Whether the program's standard streams are attached to a terminal the user types at, and
// private typing on standard input: no echo, no line editing, no signal keys.
#pragma once

#include <cstddef>
#include <optional>
#include <system_error>

namespace korvel::platform {

enum class StandardStream { Input, Error };

bool isConsole(StandardStream stream);

// A terminal, the null device or another device read as a stream of characters.
bool isCharacterDevice(StandardStream stream);

// Standard input's terminal switched to private typing while this owner holds it. The settings
// before come back when it is dropped, and also when SIGINT, SIGTERM or SIGHUP ends the program
// meanwhile (the signal then takes its default action). One owner at a time.
class HiddenInput {
public:
    HiddenInput() = default;
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;
    ~HiddenInput() { restore(); }

    // Switches echo, canonical input and the signal keys off; a failure leaves the terminal as it was.
    std::error_code hide();
    // Puts the settings from before hide back; nothing when nothing is hidden.
    void restore() noexcept;

private:
    bool hidden_ = false;
};

// The next byte of standard input, unbuffered; nothing at end of input or when the read fails
// (`error` set).
std::optional<unsigned char> readInputByte(std::error_code& error);

}  // namespace korvel::platform
