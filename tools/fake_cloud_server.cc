// Fake Korvel Cloud REST server for tests: every endpoint the client calls, state in memory,
// scripted failures, and a log of every request as one JSON line {"connection", "method",
// "target", "headers", "bodyBytes", "body"} ("body" only up to 64 KiB). Plain HTTP on
// 127.0.0.1, or HTTPS with --cert and --key.
//   fake_cloud_server --log FILE [--cert PEM --key PEM] [--state FILE] [--rule "METHOD TARGET" KEY=VALUE]...
// Writes "port N" and a newline to standard output once it listens, then runs until killed.
// The state file is a JSON object, every member optional:
//   "users":    [{"login", "password", "id", "email", "username", "displayName", "avatar"}, ...]
//               (without it, one user "ada" / "secret")
//   "tokens":   {"TOKEN": "LOGIN", ...}  sessions that exist from the start
//   "projects": [{project record members..., "members": [...], "manifest": {...}}, ...]
//   "blobs":    {"SHA256": "file path", ...}
// Rule keys, several per request allowed (the request is matched by method and whole target):
//   status=N      answer with this status
//   body=TEXT     and this body (default empty)
//   header=LINE   one more response header line
//   times=N       only for the next N matching requests
//   close=1       close the connection without answering
//   cut=N         announce the whole body, send only its first N bytes, then close
//   silent=1      answer nothing until the client goes away
//   delay=MS      hold the reply (or the close) this many milliseconds before sending it
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/json.h"
#include "tools/support/http_wire.h"

namespace {

using korvel::Json;
using korvel::tools::Channel;
using korvel::tools::Head;

constexpr std::size_t kBodyLimit = 64 * 1024 * 1024;
// Larger bodies are logged by their size alone, so that each log line stays easy to read back.
constexpr std::size_t kLoggedBodyLimit = 64 * 1024;
constexpr std::string_view kProjects = "/api/v1/projects";

[[noreturn]] void fail(const std::string& message) { korvel::tools::fail("fake_cloud_server", message); }

struct Rule {
    std::optional<int> status;
    std::string body;
    std::vector<std::string> headers;
    std::optional<int> times;
    bool close = false;
    bool silent = false;
    std::optional<std::size_t> cut;
    std::chrono::milliseconds delay{0};
};

struct Reply {
    int status = 200;
    std::string body;
    std::vector<std::string> headers;
};

struct Options {
    std::string log;
    std::string cert;
    std::string key;
    std::string state;
    std::map<std::string, Rule> rules;
};

void addRule(Rule& rule, std::string_view setting) {
    const auto [key, value] = korvel::tools::splitSetting("fake_cloud_server", setting);
    if (key == "status") {
        rule.status = std::stoi(value);
    } else if (key == "body") {
        rule.body = value;
    } else if (key == "header") {
        rule.headers.push_back(value);
    } else if (key == "times") {
        rule.times = std::stoi(value);
    } else if (key == "close") {
        rule.close = value == "1";
    } else if (key == "silent") {
        rule.silent = value == "1";
    } else if (key == "cut") {
        rule.cut = std::stoull(value);
    } else if (key == "delay") {
        rule.delay = std::chrono::milliseconds(std::stoll(value));
    } else {
        fail("unknown rule key: " + key);
    }
}

Options parseOptions(int argc, char** argv) {
    Options options;
    korvel::tools::readOptions("fake_cloud_server", argc, argv, [&options](std::string_view name, auto next) {
        if (name == "--log") {
            options.log = next();
        } else if (name == "--cert") {
            options.cert = next();
        } else if (name == "--key") {
            options.key = next();
        } else if (name == "--state") {
            options.state = next();
        } else if (name == "--rule") {
            const std::string request = next();
            addRule(options.rules[request], next());
        } else {
            return false;
        }
        return true;
    });
    if (options.log.empty() || options.cert.empty() != options.key.empty()) {
        fail("usage: fake_cloud_server --log FILE [--cert PEM --key PEM] [--state FILE] [--rule REQUEST KEY=VALUE]...");
    }
    return options;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<Json> jsonBody(const std::string& body) {
    try {
        return Json::parse(body);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Json errorReply(std::string_view text) { return Json{{"error", text}}; }

// The server's accounts, sessions and projects; one lock guards them all.
class Cloud {
public:
    explicit Cloud(const std::string& stateFile) {
        const Json state = stateFile.empty() ? Json(Json::Object{}) : Json::parse(readFile(stateFile));
        if (state.contains("users")) {
            for (const Json& user : state.at("users").asArray()) users_.push_back(user);
        } else {
            users_.push_back(Json{{"login", "ada"},
                                  {"password", "secret"},
                                  {"id", "00000000-0000-4000-8000-00000000ada0"},
                                  {"email", "ada@example.com"},
                                  {"username", "ada"},
                                  {"displayName", "Ada"}});
        }
        if (state.contains("tokens")) {
            for (const auto& [token, login] : state.at("tokens").asObject()) tokens_[token] = login.asString();
        }
        if (state.contains("projects")) projects_ = state.at("projects").asArray();
        if (state.contains("blobs")) {
            for (const auto& [sha, path] : state.at("blobs").asObject()) blobs_[sha] = path.asString();
        }
    }

    Reply answer(const Head& head, const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (head.method == "POST" && head.target == "/api/v1/auth/login") return login(body);
        const Json* user = signedIn(head);
        if (user == nullptr) return {401, errorReply("Sign in first").dump(), {}};
        if (head.method == "POST" && head.target == "/api/v1/auth/logout") {
            tokens_.erase(bearer(head));
            return {200, "{}", {}};
        }
        if (head.method == "GET" && head.target == "/api/v1/auth/me")
            return {200, Json{{"user", profile(*user)}}.dump(), {}};
        if (head.target == kProjects) {
            if (head.method == "GET") return {200, Json{{"projects", projectList()}}.dump(), {}};
            if (head.method == "POST") return createProject(body);
        }
        if (head.target.starts_with(std::string(kProjects) + "/")) return projectRequest(head);
        return {404, errorReply("No such endpoint").dump(), {}};
    }

private:
    static std::string bearer(const Head& head) {
        const std::optional<std::string> value = head.header("Authorization");
        constexpr std::string_view kPrefix = "Bearer ";
        return value && value->starts_with(kPrefix) ? value->substr(kPrefix.size()) : std::string();
    }

    const Json* signedIn(const Head& head) const {
        const auto found = tokens_.find(bearer(head));
        if (found == tokens_.end()) return nullptr;
        for (const Json& user : users_) {
            if (user.getString("login", "") == found->second) return &user;
        }
        return nullptr;
    }

    Reply login(const std::string& body) {
        const std::optional<Json> request = jsonBody(body);
        if (!request) return {400, errorReply("Expected JSON").dump(), {}};
        for (const Json& user : users_) {
            if (request->getString("login", "") == user.getString("login", "") &&
                request->getString("password", "") == user.getString("password", "")) {
                const std::string token = "session." + std::to_string(++issued_) + "." + user.getString("login", "");
                tokens_[token] = user.getString("login", "");
                return {
                    200,
                    Json{{"token", token}, {"user", Json{{"email", user.at("email")}, {"id", user.at("id")}}}}.dump(),
                    {}};
            }
        }
        return {401, errorReply("Wrong login or password").dump(), {}};
    }

    static Json profile(const Json& user) {
        Json::Object shown;
        for (const char* key : {"id", "email", "username", "displayName", "avatar"}) {
            if (user.contains(key)) shown.insert_or_assign(key, user.at(key));
        }
        return Json(std::move(shown));
    }

    // A project as the list shows it: without the server's own members and manifest.
    static Json record(const Json& project) {
        Json::Object shown;
        for (const auto& [key, value] : project.asObject()) {
            if (key != "members" && key != "manifest") shown.insert_or_assign(key, value);
        }
        return Json(std::move(shown));
    }

    Json projectList() const {
        Json::Array list;
        for (const Json& project : projects_) list.push_back(record(project));
        return Json(std::move(list));
    }

    Reply createProject(const std::string& body) {
        const std::optional<Json> request = jsonBody(body);
        if (!request) return {400, errorReply("Expected JSON").dump(), {}};
        if (!request->contains("name") || request->at("name").kind() != Json::Kind::String ||
            request->at("name").asString().empty()) {
            return {422, errorReply("Name the project").dump(), {}};
        }
        char id[37];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", static_cast<int>(projects_.size() + 1));
        Json project{{"id", id}, {"name", request->at("name")}, {"published", 0}, {"revision", 0}, {"role", "owner"}};
        projects_.push_back(project);
        return {201, project.dump(), {}};
    }

    Json* findProject(std::string_view id) {
        for (Json& project : projects_) {
            if (project.getString("id", "") == id) return &project;
        }
        return nullptr;
    }

    // "/api/v1/projects/" + id + "/members", "/manifest[?revision=N]", "/blobs/" + sha, "/preview".
    Reply projectRequest(const Head& head) {
        const std::string rest = head.target.substr(kProjects.size() + 1);
        const std::size_t slash = rest.find('/');
        Json* project = slash == std::string::npos ? nullptr : findProject(rest.substr(0, slash));
        if (project == nullptr) return {404, errorReply("No such project").dump(), {}};
        const std::string what = rest.substr(slash + 1);
        const std::size_t mark = what.find('?');
        const std::string resource = what.substr(0, mark);
        if (head.method == "GET" && resource == "members") {
            return {
                200,
                Json{{"members", project->contains("members") ? project->at("members") : Json(Json::Array{})}}.dump(),
                {}};
        }
        if (head.method == "GET" && resource == "manifest") {
            Json manifest = project->contains("manifest") ? project->at("manifest")
                                                          : Json{{"revision", project->getInt("revision", 0)}};
            if (mark != std::string::npos)
                manifest.member("revision") = Json(static_cast<std::int64_t>(std::stoll(what.substr(mark + 10))));
            return {200, manifest.dump(), {}};
        }
        if (head.method == "GET" && resource.starts_with("blobs/")) {
            const auto blob = blobs_.find(resource.substr(6));
            if (blob == blobs_.end()) return {404, errorReply("No such blob").dump(), {}};
            return {200, readFile(blob->second), {"Content-Type: application/octet-stream"}};
        }
        if (head.method == "PUT" && resource == "preview") return {204, "", {}};
        return {404, errorReply("No such endpoint").dump(), {}};
    }

    std::mutex mutex_;
    std::vector<Json> users_;
    std::map<std::string, std::string> tokens_;
    std::vector<Json> projects_;
    std::map<std::string, std::string> blobs_;
    int issued_ = 0;
};

class Server {
public:
    explicit Server(const Options& options) : options_(options), log_(options.log), cloud_(options.state) {}

    // The scripted rule for this request, counted down when it is limited.
    std::optional<Rule> ruleFor(const Head& head) {
        std::lock_guard<std::mutex> lock(rulesMutex_);
        const auto found = options_.rules.find(head.method + " " + head.target);
        if (found == options_.rules.end() || (found->second.times && *found->second.times <= 0)) return std::nullopt;
        if (found->second.times) --*found->second.times;
        return found->second;
    }

    // Answers one request; false when the connection is to end.
    bool respond(Channel& channel, int connection, const Head& head) {
        const std::optional<std::string> length = head.header("Content-Length");
        const std::size_t size = length ? std::stoull(*length) : 0;
        if (size > kBodyLimit) return false;
        const std::optional<std::string> body = channel.readExact(size);
        if (!body) return false;
        Json entry = korvel::tools::logEntry(connection, head);
        entry.member("bodyBytes") = Json(static_cast<std::int64_t>(body->size()));
        if (body->size() <= kLoggedBodyLimit) entry.member("body") = Json(*body);
        log_.add(entry);

        const std::optional<Rule> rule = ruleFor(head);
        if (rule && rule->silent) {
            channel.waitForPeerToLeave();
            return false;
        }
        // Each connection has its own thread, so a held reply holds no other request.
        if (rule) std::this_thread::sleep_for(rule->delay);
        if (rule && rule->close) return false;
        const Reply reply =
            rule && rule->status ? Reply{*rule->status, rule->body, rule->headers} : cloud_.answer(head, *body);
        std::string response =
            "HTTP/1.1 " + std::to_string(reply.status) + " " + korvel::tools::reason(reply.status) + "\r\n";
        response += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        if (!reply.body.empty() && reply.headers.empty()) response += "Content-Type: application/json\r\n";
        for (const std::string& header : reply.headers) response += header + "\r\n";
        response += "\r\n";
        if (rule && rule->cut) {
            // The connection ends short of the body it announced.
            channel.send(response + reply.body.substr(0, *rule->cut));
            return false;
        }
        return channel.send(response + reply.body);
    }

    void serve(int socket, int connection, SSL_CTX* context) {
        SSL* tls = nullptr;
        if (context != nullptr) {
            tls = SSL_new(context);
            SSL_set_fd(tls, socket);
            if (SSL_accept(tls) != 1) {
                log_.add(Json{{"connection", connection}, {"tls", "refused"}});
                SSL_free(tls);
                ::close(socket);
                return;
            }
        }
        Channel channel(socket, tls);
        while (std::optional<std::string> text = channel.readHead()) {
            if (!respond(channel, connection, korvel::tools::parseHead(*text))) break;
        }
        if (tls != nullptr) SSL_free(tls);
        ::close(socket);
    }

private:
    Options options_;
    std::mutex rulesMutex_;
    korvel::tools::RequestLog log_;
    Cloud cloud_;
};

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    ::signal(SIGPIPE, SIG_IGN);
    Server server(options);
    SSL_CTX* context = options.cert.empty() ? nullptr : korvel::tools::serverContext(options.cert, options.key);
    const int listener = korvel::tools::listenOnLoopback();
    int connections = 0;
    for (;;) {
        const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) continue;
        std::thread([&server, socket, connection = ++connections, context] {
            server.serve(socket, connection, context);
        }).detach();
    }
}
