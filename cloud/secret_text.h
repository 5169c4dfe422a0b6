// A token, password or request text that holds one: its bytes are overwritten with zeros
// whenever it lets them go (destruction, move, assignment).
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/wipe.h"

namespace korvel::cloud {

class SecretText {
public:
    SecretText() = default;
    // Takes the text over and wipes what the source still holds.
    explicit SecretText(std::string&& text) noexcept : text_(std::move(text)) { platform::wipe(text); }
    SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { platform::wipe(other.text_); }
    SecretText& operator=(SecretText&& other) noexcept {
        if (this != &other) {
            platform::wipe(text_);
            text_ = std::move(other.text_);
            platform::wipe(other.text_);
        }
        return *this;
    }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText() { platform::wipe(text_); }

    std::string& text() noexcept { return text_; }
    const std::string& text() const noexcept { return text_; }
    std::string_view view() const noexcept { return text_; }
    bool empty() const noexcept { return text_.empty(); }

private:
    std::string text_;
};

}  // namespace korvel::cloud
