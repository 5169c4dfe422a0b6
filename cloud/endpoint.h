// The Korvel Cloud server in force: its normalised origin and how the choice is read and changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvel::cloud {

// One Cloud server; `origin` identifies it everywhere (tokens, reservations, working copies).
struct Endpoint {
    std::string origin;
    std::string host;
    std::uint16_t port = 443;
    bool https = true;
    bool loopback = false;
};

Endpoint parseServerUrl(std::string text);
// A Cloud environment variable as printable ASCII; empty when absent or empty.
std::string readEnv(const char* name);
std::filesystem::path settingsFile();
std::string readServerSetting();
// The server in force; a non-empty `expectedOrigin` that differs aborts a multi-step operation.
Endpoint endpoint(std::string_view expectedOrigin);
std::string serverUrl();
bool serverOverridden();
// Saves the normalised origin of `url`, or with an empty url returns to the default server.
void setServer(std::string_view url);

}  // namespace korvel::cloud
