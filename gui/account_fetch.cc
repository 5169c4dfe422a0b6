#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "cloud/avatar.h"
#include "cloud/cloud_projects.h"
#include "cloud/cloud_token.h"
#include "cloud/cloud_user.h"
#include "cloud/endpoint.h"
#include "cloud/secret_text.h"
#include "cloud/session.h"
#include "gui/account.h"

namespace hub {
namespace {

CloudProject cloudProject(const korvel::Json& record) {
    CloudProject project;
    project.name = record.at("name").asString();
    project.role = record.at("role").asString();
    project.revision = record.at("revision").asInt();
    project.published = record.at("published").asInt();
    if (record.contains("cover")) {
        project.coverSha256 = record.at("cover").at("sha256").asString();
        project.coverSize = record.at("cover").at("bytes").asInt();
    }
    return project;
}

}  // namespace

void maskAvatar(std::vector<unsigned char>& rgba) {
    constexpr int side = static_cast<int>(korvel::cloud::kAvatarSide);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float inside = std::clamp(
                48.5f - std::hypot(static_cast<float>(x) - 47.5f, static_cast<float>(y) - 47.5f), 0.0f, 1.0f);
            unsigned char& alpha = rgba[static_cast<std::size_t>(y * side + x) * 4 + 3];
            alpha = static_cast<unsigned char>(static_cast<float>(alpha) * inside);
        }
    }
}

Profile fetchProfile(std::string server, std::string user, std::shared_ptr<account::Password> password) {
    if (password) {
        korvel::cloud::login(user, password->text(), server);
        password.reset();
    }
    // One server and one token for every request below.
    const korvel::cloud::Session::Owner session = korvel::cloud::Session::open();
    if (korvel::cloud::serverUrl() != server) throw std::runtime_error("Cloud server changed. Refresh your account.");
    const korvel::cloud::SecretText token(korvel::cloud::currentToken(server));
    if (token.empty()) throw std::runtime_error("Sign in to Korvel Cloud first");

    const korvel::cloud::CloudUser account = korvel::cloud::fetchProfile(token.view());
    Profile profile;
    profile.email = account.email;
    profile.username = account.username.value_or("");
    profile.displayName = korvel::cloud::shownName(account);
    profile.server = server;
    if (account.avatar && !account.avatar->empty()) {
        std::vector<unsigned char> pixels = korvel::cloud::decodeAvatar(*account.avatar);
        if (pixels.size() == korvel::cloud::kAvatarBytes) {
            maskAvatar(pixels);
            const int side = static_cast<int>(korvel::cloud::kAvatarSide);
            profile.avatar = korvel::Image{side, side, std::move(pixels)};
        }
    }
    const korvel::Json records = listCloudProjects(server);
    for (const korvel::Json& record : records.asArray()) {
        profile.projects[record.at("id").asString()] = cloudProject(record);
    }
    return profile;
}

}  // namespace hub
