// The user's system keyring (the freedesktop Secret Service): secrets of one kind, each found
// by the value of one attribute. Nothing is ever kept anywhere else.
#pragma once

#include <optional>
#include <string>
#include <system_error>

namespace korvel::platform {

struct KeyringItem {
    const char* schema;     // the kind of secret, in reverse-domain form
    const char* attribute;  // the attribute that tells the items of that kind apart
    std::string value;      // this item's value of it
};

enum class KeyringFailure {
    Unreachable = 1,  // no Secret Service answers on the session bus
    Refused,          // the service answered with a failure (locked, declined, broken)
};

const std::error_category& keyringCategory() noexcept;
std::error_code make_error_code(KeyringFailure failure) noexcept;

// The stored secret; nullopt with a clear `error` when there is none. The keyring's own copy
// is overwritten with zeros before it is released; the caller does the same with the result.
std::optional<std::string> readSecret(const KeyringItem& item, std::error_code& error);
// Stores `secret` as the item, replacing the one stored before.
std::error_code storeSecret(const KeyringItem& item, const std::string& label, const std::string& secret);
// Removes the item; an item that is not there counts as removed.
std::error_code removeSecret(const KeyringItem& item);

}  // namespace korvel::platform

template <>
struct std::is_error_code_enum<korvel::platform::KeyringFailure> : std::true_type {};
