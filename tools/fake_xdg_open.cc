// Stands in for xdg-open. Tests copy it as "xdg-open" into a folder put first on PATH; a
// "fake-xdg-open.json" beside it, {"exit": N}, gives every run's exit code (0 without it). Every
// run appends its arguments and environment to the file KORVEL_FAKE_XDG_OPEN_CALLS names
// (tools/support/call_log.h).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/json.h"
#include "tools/support/call_log.h"

int main(int argc, char** argv) {
    korvel::tools::appendCall("KORVEL_FAKE_XDG_OPEN_CALLS", argc, argv);
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::ifstream in(folder / "fake-xdg-open.json", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return text.empty() ? 0 : static_cast<int>(korvel::Json::parse(text).getInt("exit", 0));
}
