// Tests over engine packages made by tools/package_builder in a local catalog, unpacked into
// staging folders under a temporary versions folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/launch.h"
#include "runtimes/install_files.h"
#include "runtimes/release_catalog.h"
#include "runtimes/runtime_package.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_home.h"

namespace korvel::testing {

// Runs the builder on the packages for the catalog and returns the releases it listed.
inline std::vector<hub::Release> buildPackages(const std::filesystem::path& catalog, Json::Array packages) {
    // The plan lies beside the catalog and is overwritten by each call, so builds for one catalog
    // must not overlap.
    const std::filesystem::path plan = catalog.parent_path() / "plan.json";
    std::filesystem::create_directories(catalog.parent_path());
    // As an unnamed stream it is closed at the end of the statement, so the builder finds the
    // whole plan on disk.
    std::ofstream(plan, std::ios::binary | std::ios::trunc)
        << Json{{"catalog", catalog.string()}, {"packages", std::move(packages)}}.dump();
    const ProcessOutput result = runCaptured({toolPath("package_builder"), catalog.parent_path(), {plan.string()}},
                                             CaptureStream::Output, 1 << 20, {}, 600000);
    if (result.exitCode != 0) throw std::runtime_error("package_builder failed");
    std::vector<hub::Release> releases;
    // Held in a named variable so that the parsed value lives as long as the loop over its array.
    const Json listed = Json::parse(result.output);
    for (const Json& entry : listed.asArray()) {
        // Filled by position in the order of Release's fields; an entry without one of these keys
        // gets the empty or zero default given here.
        releases.push_back({entry.getString("version", ""), entry.getString("channel", ""), entry.getInt("bytes", 0),
                            entry.getString("sha256", "")});
    }
    return releases;
}

class PackageTest : public TempHome {
protected:
    // The catalog has a subfolder of its own, so plan.json, written to its parent path, stays out
    // of the versions folder.
    std::filesystem::path catalogPath() const { return root / "cat" / "catalog.json"; }
    std::string catalog() const { return catalogPath().string(); }
    std::filesystem::path versions() const { return root / "versions"; }

    // Builds a one-package catalog; at(0) throws if the builder listed no release.
    hub::Release build(Json package) { return buildPackages(catalogPath(), {std::move(package)}).at(0); }

    hub::StagingFolder newStaging() {
        // The prefix is the one InstallTest::clean looks for, so a staging folder left behind is
        // noticed there. The random part keeps several folders in one test apart.
        const std::filesystem::path folder = versions() / (".korvel-install-" + hub::randomName());
        std::filesystem::create_directories(folder);
        return hub::StagingFolder(folder);
    }
};

}  // namespace korvel::testing
