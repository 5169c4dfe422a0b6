// Stands in for zenity. Tests copy it as "zenity" into a folder put first on PATH; a
// "fake-zenity.json" beside it says how runs answer: {"exit": N, "stdout": TEXT} for every run,
// or {"answers": [...]} of such objects, one a run in order and the last repeating; "stdoutFile"
// in place of "stdout" names a file whose bytes are written as they are. Every run appends its
// arguments as one JSON array line to "fake-zenity.log" beside it, and its arguments and
// environment to the file KORVEL_FAKE_ZENITY_CALLS names (tools/support/call_log.h).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "core/json.h"
#include "tools/support/call_log.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How many runs came before this one: the log holds a line for each.
std::size_t runsSoFar(const fs::path& log) {
    const std::string text = readText(log);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

korvel::Json answerFor(const fs::path& folder, std::size_t run) {
    const std::string text = readText(folder / "fake-zenity.json");
    if (text.empty()) return korvel::Json::Object{};
    korvel::Json config = korvel::Json::parse(text);
    if (!config.contains("answers")) return config;
    const korvel::Json::Array& answers = config.at("answers").asArray();
    return answers.at(std::min(run, answers.size() - 1));
}

}  // namespace

int main(int argc, char** argv) {
    korvel::tools::appendCall("KORVEL_FAKE_ZENITY_CALLS", argc, argv);
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
    const std::size_t run = runsSoFar(folder / "fake-zenity.log");
    korvel::Json args = korvel::Json::Array{};
    for (int i = 1; i < argc; ++i) args.push(korvel::Json(std::string(argv[i])));
    std::ofstream(folder / "fake-zenity.log", std::ios::app) << args.dump() << "\n";

    const korvel::Json answer = answerFor(folder, run);
    if (answer.contains("stdoutFile")) {
        std::cout << readText(answer.getString("stdoutFile", ""));
    } else {
        std::cout << answer.getString("stdout", "");
    }
    std::cout << std::flush;
    return static_cast<int>(answer.getInt("exit", 1));
}
