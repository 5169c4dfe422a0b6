// What tests share about the fake desktop programs (tools/fake_zenity.cc, tools/fake_xdg_open.cc):
// their runs as the fakes record them, and the environment variables a fake changes for a test.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvel::testing {

// One run of a fake: its arguments after the program and its environment.
struct FakeCall {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
};

// The runs recorded in the log, oldest first (format in tools/support/call_log.h).
inline std::vector<FakeCall> readFakeCalls(const std::filesystem::path& log) {
    std::ifstream in(log, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<FakeCall> calls;
    FakeCall call;
    for (std::size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
        const std::string field = text.substr(start, end - start);
        if (field.empty()) {
            calls.push_back(std::exchange(call, {}));
        } else if (field[0] == 'a') {
            call.arguments.push_back(field.substr(1));
        } else if (const std::size_t equals = field.find('='); field[0] == 'e' && equals != std::string::npos) {
            call.environment[field.substr(1, equals - 1)] = field.substr(equals + 1);
        }
    }
    return calls;
}

// Restores the named environment variables, set or unset, when it ends.
class SavedVariables {
public:
    explicit SavedVariables(std::vector<std::string> names) : names_(std::move(names)) {
        for (const std::string& name : names_) {
            const char* value = ::getenv(name.c_str());
            values_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~SavedVariables() {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (values_[i]) {
                ::setenv(names_[i].c_str(), values_[i]->c_str(), 1);
            } else {
                ::unsetenv(names_[i].c_str());
            }
        }
    }
    SavedVariables(const SavedVariables&) = delete;
    SavedVariables& operator=(const SavedVariables&) = delete;

    // The value the variable had at the start, for a name given then.
    std::optional<std::string> saved(const std::string& name) const {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (names_[i] == name) return values_[i];
        }
        return std::nullopt;
    }

private:
    std::vector<std::string> names_;
    std::vector<std::optional<std::string>> values_;
};

// Copies the built fake into the folder under the program's name and puts the folder first on
// PATH.
inline void installFake(const char* tool, const std::filesystem::path& folder, const char* name,
                        const SavedVariables& saved) {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(KORVEL_TOOLS_DIR) / tool, folder / name,
                               std::filesystem::copy_options::overwrite_existing);
    ::setenv("PATH", (folder.string() + ":" + saved.saved("PATH").value_or("/usr/bin:/bin")).c_str(), 1);
}

}  // namespace korvel::testing
