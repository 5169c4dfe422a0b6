// A View over local release catalogs made by tools/package_builder, with engines installed from
// them into the test's storage folder, and the waits on the release list and the job.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/json.h"
#include "platform/names.h"
#include "tests/gui/widget_fixture.h"
#include "tests/support/package_fixture.h"

namespace hub::testing {

class EnginesTest : public WidgetTest {
protected:
    using Json = korvel::Json;

    // A valid package of the version; the channel follows from the version.
    static Json package(const std::string& version) {
        return Json{{"version", version}, {"channel", version.find('-') == std::string::npos ? "stable" : "preview"}};
    }

    // Writes the catalog of the folder under the test root listing these packages.
    std::filesystem::path writeCatalog(const std::string& folder, Json::Array packages) {
        const std::filesystem::path catalog = root / folder / "catalog.json";
        korvel::testing::buildPackages(catalog, std::move(packages));
        return catalog;
    }

    // Makes the catalog the one in force, as Settings does, and lets the View see it.
    void selectCatalog(const std::filesystem::path& catalog) {
        hub->setFeed(catalog.string());
        view->reload();
    }

    // Installs the versions from a catalog of their own, then returns to the catalog in force.
    void installEngines(const std::vector<std::string>& versions) {
        Json::Array packages;
        for (const std::string& version : versions) packages.push_back(package(version));
        const bool chosen = hub->settings().contains("feed");
        const std::string before = hub->feed();
        hub->setFeed(writeCatalog("stock", std::move(packages)).string());
        for (const std::string& version : versions) hub->install(version, false, "");
        if (chosen) {
            hub->setFeed(before);
        } else {
            hub->resetFeed();
        }
        view->reload();
    }

    // A managed installation that lost its editor.
    void breakEngine(const std::string& version) {
        std::filesystem::remove(storage / "versions" / version /
                                std::string(korvel::names::fileName(korvel::names::Program::Editor)));
        view->reload();
    }

    // Waits for the release list and takes it as the next frame does.
    void settleReleases() {
        if (view->releasesTask.valid()) view->releasesTask.wait();
        view->pollReleases();
    }

    // Waits for the job and takes its result as the next frame does.
    void finishJob() {
        ASSERT_TRUE(view->workTask.valid());
        view->workTask.wait();
        view->update();
    }

    // Polls each frame's results until the condition holds; false after a generous deadline.
    bool until(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            view->pollReleases();
        }
        return true;
    }

    std::vector<std::string> versions(const std::vector<Release>& releases) const {
        std::vector<std::string> listed;
        for (const Release& release : releases) listed.push_back(release.version);
        return listed;
    }
};

}  // namespace hub::testing
