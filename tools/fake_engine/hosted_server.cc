/*
 * Plays a scripted peer over standard input and output. One line goes out before any input is
 * read; then each line read is appended to the log and takes the next scripted answer, so requests
 * and answers pair up by position alone, whatever the request says. Once the answers run out,
 * input is still read and logged.
 */
#include "tools/fake_engine/hosted_server.h"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <string>

namespace fake {

namespace {

void writeLine(const std::string& line) { std::cout << line << '\n' << std::flush; }

}  // namespace

int runHostedServer(const korvel::Json& script, const std::filesystem::path& folder) {
    const korvel::Json ready =
        script.contains("ready")
            ? script.at("ready")
            : korvel::Json{{"op", "ready"}, {"protocol", 1}, {"version", folder.filename().string()}};
    writeLine(ready.kind() == korvel::Json::Kind::String ? ready.asString() : ready.dump());
    const korvel::Json::Array none;
    const korvel::Json::Array& answers = script.contains("answers") ? script.at("answers").asArray() : none;
    std::size_t next = 0;
    for (std::string line; std::getline(std::cin, line);) {
        const int log = ::open((folder / "hosted-input.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        const std::string entry = line + "\n";
        // Exit code 3 means the log opened but could not be written. A log that cannot be opened
        // is skipped and the answers go on.
        if (log >= 0 && ::write(log, entry.data(), entry.size()) < 0) return 3;
        if (log >= 0) ::close(log);
        if (next < answers.size()) {
            const korvel::Json& answer = answers[next++];
            if (answer.isNull()) return 0;
            writeLine(answer.kind() == korvel::Json::Kind::String ? answer.asString() : answer.dump());
        }
    }
    return 0;
}

}  // namespace fake
