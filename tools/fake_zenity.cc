// Stands in for zenity. Tests copy it as "zenity" into a folder put first on PATH; a
// "fake-zenity.json" beside it says how each run answers: {"exit": N, "stdout": TEXT}. Every run
// appends its arguments as one JSON array line to "fake-zenity.log" beside it.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "core/json.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
    korvel::Json args = korvel::Json::Array{};
    for (int i = 1; i < argc; ++i) args.push(korvel::Json(std::string(argv[i])));
    std::ofstream(folder / "fake-zenity.log", std::ios::app) << args.dump() << "\n";

    korvel::Json answer;
    if (std::ifstream in(folder / "fake-zenity.json", std::ios::binary); in) {
        answer = korvel::Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    std::cout << answer.getString("stdout", "") << std::flush;
    return static_cast<int>(answer.getInt("exit", 1));
}
