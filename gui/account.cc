#include <exception>
#include <future>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include "cloud/cloud_token.h"
#include "cloud/endpoint.h"
#include "cloud/http_error.h"
#include "cloud/secret_text.h"
#include "gui/account.h"
#include "gui/futures.h"
#include "gui/view.h"

namespace hub {
namespace {

// The server in force, or empty when it cannot be read: a refresh of any server is stale then.
std::string serverInForce() {
    try {
        return korvel::cloud::serverUrl();
    } catch (const std::runtime_error&) {
        return {};
    }
}

// The message of a failed refresh; a rejected session (401, 403) forgets the account.
std::string refreshFailure(const std::exception_ptr& failure, bool& rejected) {
    rejected = false;
    try {
        std::rethrow_exception(failure);
    } catch (const korvel::cloud::HttpError& error) {
        rejected = error.status == 401 || error.status == 403;
        return error.what();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return {};
    }
}

}  // namespace

void View::clearProfile() {
    if (!profile.avatar.rgba.empty() || !profile.covers.empty()) ui->resetAtlas();
    profile = Profile();
    tokenKnown = false;
    refreshFailed = false;
    webPageOpened = false;
    refreshAgain = false;
    afterRefresh = nullptr;
    if (location == 2) location = 0;
    relinkProjects(profile, projects);
    dirty = true;
}

void View::checkAccount() {
    if (server.empty()) return;
    if (accountTask.valid()) {
        refreshAgain = true;
        return;
    }
    try {
        tokenKnown = !korvel::cloud::SecretText(korvel::cloud::currentToken(server)).empty();
        if (!tokenKnown) {
            if (!profile.email.empty()) clearProfile();
            return;
        }
        refreshCloud(false);
    } catch (const std::exception& error) {
        setStatus(error.what(), true);
    }
}

void View::refreshCloud(bool prompt) {
    if (accountTask.valid()) {
        refreshAgain = true;
        return;
    }
    std::string origin = server;
    std::string user;
    std::shared_ptr<account::Password> password;
    if (prompt) {
        password = std::make_shared<account::Password>();
        user = promptSignIn(*window, origin, *password);
        if (user.empty()) return;
    }
    // The task takes the only reference to the password, so it is wiped once the sign-in is made.
    accountTask = std::async(std::launch::async, fetchProfile, std::move(origin), std::move(user), std::move(password));
    dirty = true;
}

void View::pollAccount() {
    if (!ready(accountTask)) return;
    dirty = true;
    std::function<void()> then = std::move(afterRefresh);
    afterRefresh = nullptr;
    const bool again = refreshAgain;
    refreshAgain = false;
    std::future<Profile> task = std::move(accountTask);

    std::optional<Profile> fetched;
    std::exception_ptr failure;
    try {
        fetched = task.get();
    } catch (...) {
        failure = std::current_exception();
    }

    if (fetched) {
        if (fetched->server != server || fetched->server != serverInForce()) {
            reload();
            checkAccount();
            return;
        }
        if (fetched->email == profile.email && fetched->server == profile.server) {
            std::set<std::string> used;
            for (const auto& [id, project] : fetched->projects) used.insert(project.coverSha256);
            for (auto entry = profile.covers.begin(); entry != profile.covers.end();) {
                if (used.count(entry->first) && !entry->second.image.rgba.empty() &&
                    !fetched->covers.count(entry->first)) {
                    fetched->covers.emplace(entry->first, std::move(entry->second));
                    entry = profile.covers.erase(entry);
                } else {
                    ++entry;
                }
            }
        }
        // Images that leave the profile must leave the GPU atlas too.
        if (fetched->avatar.rgba != profile.avatar.rgba || !profile.covers.empty()) ui->resetAtlas();
        profile = std::move(*fetched);
        for (auto& [path, cover] : localCovers) cover.withCloud = false;
        tokenKnown = true;
        refreshFailed = false;
        relinkProjects(profile, projects);
    } else {
        bool rejected = false;
        const std::string message = refreshFailure(failure, rejected);
        if (rejected) {
            clearProfile();
        } else {
            refreshFailed = tokenKnown;
        }
        setStatus(message.empty() ? "Unknown exception" : message, true);
        then = nullptr;
    }

    if (again && tokenKnown && !accountTask.valid()) refreshCloud(false);
    // The continuation acts on the Projects page as the user left it, so it waits for a quiet one.
    if (then && menu.empty() && !dialog && busyLabel.empty() && page == 0) {
        if (again) {
            afterRefresh = std::move(then);
        } else {
            then();
        }
    }
}

void View::signOut() {
    // A refresh that is under way would bring the account back once it ends.
    if (accountTask.valid()) throw std::runtime_error("Wait for the account refresh to finish");
    work("Signing out", [this, origin = server](Hub&) -> std::function<void()> {
        korvel::cloud::logout(origin);
        return [this] { setStatus("Signed out of Korvel Cloud.", false); };
    });
    clearProfile();
}

}  // namespace hub
