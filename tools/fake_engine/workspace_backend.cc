// The backend protocol of the fake KorvelWorkspace. Its script is the program's entry in
// fake-engine.json:
//   "hello": OBJECT       the first line (default {"protocol": 1, "tools": [], "version": the
//                         version in KorvelRuntime.json beside the program}); "pid", "fds" (the
//                         descriptors open at start) and, with "grandchild", that process's id
//                         are added to it
//   "helloText": TEXT     written instead of the hello, exactly
//   "exit": N             exit with N right after the hello
//   "grandchild": true    first start a child that sleeps, as a backend's helper would
//   "onEnd": "ignore"     keep running when the input ends (default: exit 0)
//   "replies": {KEY: R}   how to answer a request whose op is KEY, or "call:" + tool for a call;
//                         without an entry the reply is {"result": {"request": the request}}.
//                         R: {"reply": VALUE, "text": TEXT (written exactly instead), "size": N
//                         (a result padded so the line, newline included, has N bytes),
//                         "delayMs": N, "pieces": N with "pauseMs": N (written in pieces),
//                         "exit": N (exit after writing "text", if any), "silent": true (no
//                         answer), "stopReading": true (no answer, and no further reads),
//                         "closeOutput": true (no answer, its output closed, reading on)}
// A --catalog run writes the hello and exits.
#include "tools/fake_engine/workspace_backend.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

namespace fake {
namespace {

void writeAll(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(1, text.data() + done, text.size() - done);
        if (written <= 0) std::_Exit(3);
        done += static_cast<std::size_t>(written);
    }
}

void pause(std::int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

[[noreturn]] void sleepForever() {
    for (;;) ::pause();
}

korvel::Json openDescriptors() {
    korvel::Json numbers = korvel::Json::Array{};
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) return numbers;
    std::vector<std::int64_t> found;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        const int number = std::atoi(entry->d_name);
        if (number != dirfd(folder)) found.push_back(number);
    }
    closedir(folder);
    std::sort(found.begin(), found.end());
    for (std::int64_t number : found) numbers.push(korvel::Json(number));
    return numbers;
}

std::string engineVersion(const std::filesystem::path& folder) {
    std::ifstream in(folder / "KorvelRuntime.json", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        return korvel::Json::parse(text).getString("version", "");
    } catch (const std::exception&) {
        return "";
    }
}

std::string helloText(const korvel::Json& script, const std::filesystem::path& folder, const korvel::Json& fds) {
    if (script.contains("helloText")) return script.at("helloText").asString();
    korvel::Json hello =
        script.contains("hello")
            ? script.at("hello")
            : korvel::Json{{"protocol", 1}, {"tools", korvel::Json::Array{}}, {"version", engineVersion(folder)}};
    hello.member("pid") = korvel::Json(static_cast<std::int64_t>(getpid()));
    hello.member("fds") = fds;
    if (script.getBool("grandchild", false)) {
        const pid_t helper = fork();
        if (helper == 0) sleepForever();
        hello.member("grandchild") = korvel::Json(static_cast<std::int64_t>(helper));
    }
    return hello.dump() + "\n";
}

// The answer's script for this request: by "call:" + tool, else by op.
korvel::Json replyScript(const korvel::Json& script, const korvel::Json& request) {
    if (!script.contains("replies") || request.kind() != korvel::Json::Kind::Object) return korvel::Json();
    const korvel::Json& replies = script.at("replies");
    const std::string op = request.getString("op", "");
    if (op == "call" && replies.contains("call:" + request.getString("tool", ""))) {
        return replies.at("call:" + request.getString("tool", ""));
    }
    return replies.contains(op) ? replies.at(op) : korvel::Json();
}

std::string replyText(const korvel::Json& reply, const korvel::Json& request) {
    if (reply.contains("text")) return reply.at("text").asString();
    if (reply.contains("size")) {
        const std::string frame = R"({"result":""})";
        const auto size = static_cast<std::size_t>(reply.getInt("size", 0));
        return R"({"result":")" + std::string(size - frame.size() - 1, 'x') + "\"}\n";
    }
    const korvel::Json value =
        reply.contains("reply") ? reply.at("reply") : korvel::Json{{"result", {{"request", request}}}};
    return value.dump() + "\n";
}

void answer(const korvel::Json& reply, const korvel::Json& request) {
    pause(reply.getInt("delayMs", 0));
    const std::string text = replyText(reply, request);
    const auto pieces = static_cast<std::size_t>(std::max<std::int64_t>(reply.getInt("pieces", 1), 1));
    const std::size_t step = (text.size() + pieces - 1) / pieces;
    for (std::size_t at = 0; at < text.size(); at += step) {
        if (at > 0) pause(reply.getInt("pauseMs", 0));
        writeAll(text.substr(at, step));
    }
}

}  // namespace

bool wantsWorkspaceBackend(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "--stdio" || args[0] == "--catalog");
}

int runWorkspaceBackend(const std::vector<std::string>& args, const korvel::Json& script,
                        const std::filesystem::path& folder) {
    const korvel::Json fds = openDescriptors();
    writeAll(helloText(script, folder, fds));
    if (script.contains("exit")) return static_cast<int>(script.getInt("exit", 0));
    if (args[0] == "--catalog") return 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        korvel::Json request;
        try {
            request = korvel::Json::parse(line);
        } catch (const std::exception&) {
            request = korvel::Json(line);
        }
        const korvel::Json reply = replyScript(script, request);
        if (reply.getBool("stopReading", false)) sleepForever();
        if (reply.getBool("closeOutput", false)) ::close(1);
        if (reply.getBool("silent", false) || reply.getBool("closeOutput", false)) continue;
        if (reply.contains("exit")) {
            if (reply.contains("text")) writeAll(reply.at("text").asString());
            return static_cast<int>(reply.getInt("exit", 0));
        }
        answer(reply, request);
    }
    if (script.getString("onEnd", "") == "ignore") sleepForever();
    return 0;
}

}  // namespace fake
