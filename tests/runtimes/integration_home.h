// A temporary home for the Codex and VS Code integrations: the variables they read are saved
// and restored around each test, and a hub installation root can be laid out in it.
#pragma once

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_home.h"

namespace korvel::testing {

class IntegrationHome : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            const char* value = ::getenv(kVariables[i]);
            saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
            if (i > 0) ::unsetenv(kVariables[i]);
        }
    }

    void TearDown() override {
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            if (saved_[i]) {
                ::setenv(kVariables[i], saved_[i]->c_str(), 1);
            } else {
                ::unsetenv(kVariables[i]);
            }
        }
        TempHome::TearDown();
    }

    static void writeExecutable(const std::filesystem::path& path, const std::string& text = "#!/bin/sh\nexit 0\n") {
        writeText(path, text);
        std::filesystem::permissions(path, std::filesystem::perms(0755));
    }

    // root/korvel, root/KorvelHub, root/current.txt and root/versions/1.0.0/KorvelMcp; returns
    // the version folder, the program folder of a hub running from the installation.
    static std::filesystem::path makeInstallation(const std::filesystem::path& root) {
        writeExecutable(root / "korvel");
        writeExecutable(root / "KorvelHub");
        writeText(root / "current.txt", "1.0.0");
        const std::filesystem::path program = root / "versions" / "1.0.0";
        writeExecutable(program / "KorvelMcp");
        return program;
    }

    // VS Code's layout around a program placed at folder/code: bin/code, the script that the
    // code on PATH links to, and the command-line script cli.js.
    static void makeVsCodeLayout(const std::filesystem::path& folder) {
        writeExecutable(folder / "bin" / "code", "#!/bin/sh\nexec \"$(dirname \"$0\")/../code\" \"$@\"\n");
        writeText(folder / "resources/app/out/cli.js", "// command line\n");
    }

private:
    static constexpr std::array<const char*, 5> kVariables = {"PATH", "KORVEL_CODEX", "KORVEL_VSCODE", "VSCODE_DEV",
                                                              "ELECTRON_RUN_AS_NODE"};
    std::array<std::optional<std::string>, 5> saved_;
};

}  // namespace korvel::testing
