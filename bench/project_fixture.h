// The project-list benchmarks' fixture: a user's history and editor folder as they grow over
// time. Some projects are of format 2, most are pinned, a fifth are linked to Cloud, each has 1
// to 40 scenes and scripts and (from format 3) nested material folders, about 50 entries in
// all; a few history entries name folders that are gone, a few are hidden, and some projects
// sit only in the editor's Projects folder. The same count always gives the same tree.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cloud/endpoint.h"
#include "core/json.h"

namespace bench {

namespace fs = std::filesystem;

inline void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("Cannot write the benchmark's project files");
}

// One candidate of the listing in source order, as the listing meets it.
struct FixtureCandidate {
    fs::path manifest;
    bool hidden = false;
};

struct ProjectFixture {
    // A tree of `count` candidates: history entries, then the editor folder's own projects.
    explicit ProjectFixture(int count) {
        std::string pattern = (fs::temp_directory_path() / "korvel-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("Cannot create the benchmark folder");
        root = fs::canonical(pattern);
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
        ::setenv("KORVEL_HUB_HOME", (root / "store").c_str(), 1);
        // The Cloud origin comes from the setting file, as a user's does.
        ::unsetenv("KORVEL_CLOUD_URL");
        fs::create_directories(root / "data" / "Korvel");
        const std::string origin = korvel::cloud::serverUrl();
        korvel::Json::Array history;
        std::string recent;
        std::uint32_t seed = 12345;
        const auto next = [&seed](std::uint32_t below) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % below;
        };
        for (int i = 0; i < count; ++i) {
            const std::string name = "Project " + std::to_string(i);
            const bool editorOnly = i % 10 == 9;
            const fs::path folder = editorOnly ? root / "store" / "Editor" / "Projects" / std::to_string(i)
                                               : root / "projects" / std::to_string(i);
            const bool gone = i % 31 == 3;
            if (!gone) writeProject(folder, name, i, origin, next);
            if (editorOnly) {
                // The editor's folder holds only what is there.
                if (gone) continue;
                editorProjects.push_back(folder / "Game.korvelproj");
                continue;
            }
            const bool hidden = i % 23 == 5;
            candidates.push_back({folder / "Game.korvelproj", hidden});
            if (hidden) {
                history.push_back(korvel::Json{{"file", (folder / "Game.korvelproj").string()}, {"hidden", true}});
                continue;
            }
            history.push_back(korvel::Json{{"favorite", i % 10 == 0},
                                           {"file", (folder / "Game.korvelproj").string()},
                                           {"name", name},
                                           {"opened", i % 4 == 0 ? 0 : 1700000000 + i},
                                           {"preferProjectCover", false},
                                           {"version", "1.4.0"}});
            if (i % 16 == 2) recent += (folder / "Game.korvelproj").string() + "\n";
        }
        // The editor's folder lists its projects in name order.
        std::sort(editorProjects.begin(), editorProjects.end());
        for (const fs::path& manifest : editorProjects) candidates.push_back({manifest});
        writeFile(root / "store" / "Editor" / "recent.txt", recent);
        writeFile(root / "store" / "hub.json", korvel::Json{{"history", history}, {"schema", 1}}.dump());
    }
    ~ProjectFixture() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    ProjectFixture(const ProjectFixture&) = delete;
    ProjectFixture& operator=(const ProjectFixture&) = delete;

    fs::path root;
    std::vector<FixtureCandidate> candidates;  // distinct, in source order
    std::vector<fs::path> editorProjects;

private:
    template <typename Next>
    static void writeProject(const fs::path& folder, const std::string& name, int i, const std::string& serverOrigin,
                             Next& next) {
        const int format = i % 5 == 0 ? 2 : 3;
        writeFile(folder / "Game.korvelproj",
                  "korvel-project " + std::to_string(format) + "\nname \"" + name + "\"\nstartScene \"Main\"\n");
        if (i % 7 != 0) writeFile(folder / "KorvelVersion.txt", "1.4.0\n");
        if (i % 3 != 0) writeFile(folder / "Input.actions", "jump space\n");
        if (i % 5 == 1) {
            // Half of the links are to the server in force.
            const std::string origin = i % 10 == 1 ? serverOrigin : "https://cloud.example.test";
            char id[40];
            std::snprintf(id, sizeof id, "0123abcd-4567-89ef-0123-%012d", i);
            writeFile(
                folder / ".korvel" / "project.remote.json",
                korvel::Json{{"origin", origin}, {"project", id}, {"published", 0}, {"revision", 3}, {"viewer", false}}
                    .dump());
        }
        const fs::path assets = format >= 3 ? folder / "Assets" : folder;
        for (std::uint32_t s = 0, scenes = 1 + next(40); s < scenes; ++s) {
            writeFile(assets / "Scenes" / ("Level" + std::to_string(s) + ".scene"), "scene");
        }
        for (std::uint32_t s = 0, scripts = 1 + next(40); s < scripts; ++s) {
            writeFile(assets / "Scripts" / ("script" + std::to_string(s) + ".ks"), "script");
        }
        if (format >= 3) {
            for (std::uint32_t f = 0, folders = 1 + next(4); f < folders; ++f) {
                for (std::uint32_t m = 0, materials = 1 + next(4); m < materials; ++m) {
                    writeFile(assets / "Materials" / ("Set" + std::to_string(f)) / ("m" + std::to_string(m) + ".mat"),
                              "material");
                }
            }
            writeFile(assets / "Materials" / "base.mat", "material");
        }
    }
};

}  // namespace bench
