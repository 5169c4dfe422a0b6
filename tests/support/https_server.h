// The local HTTPS test server (tools/https_server) for tests: throw-away certificates made with
// the openssl command, the server started on them as a child program, and its request log.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/launch.h"
#include "core/release_server.h"
#include "tests/support/child_process.h"

namespace korvel::testing {

// makeCertificates fills this by position, so the order of the fields must match its return list.
struct TestCertificates {
    std::filesystem::path ca;    // the trust store the client is given
    std::filesystem::path cert;  // for 127.0.0.1, localhost and the release host
    std::filesystem::path key;
    std::filesystem::path strayCert;  // signed by the same CA for another name only
    std::filesystem::path strayKey;
};

// Returns the first executable match in PATH order, and searches /usr/bin alone when PATH is
// unset.
inline std::filesystem::path opensslProgram() {
    std::istringstream folders(::getenv("PATH") != nullptr ? ::getenv("PATH") : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / "openssl";
        // With an empty PATH entry the candidate would be the bare name openssl, looked up in the
        // working directory, so such entries are skipped.
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    throw std::runtime_error("The openssl command is needed for the HTTPS tests");
}

// The program runs inside the folder, which is why callers pass bare names such as ca.pem. Its
// error stream is captured so that a failure carries openssl's own message in the exception.
inline void runOpenssl(const std::filesystem::path& folder, std::vector<std::string> args) {
    const ProcessOutput result =
        runCaptured({opensslProgram(), folder, std::move(args)}, CaptureStream::Error, 65536, {}, 60000);
    if (result.exitCode != 0) throw std::runtime_error("openssl failed: " + result.output);
}

// Needs ca.pem and ca.key in the folder already; leaves the name's .key, .csr, .ext and .pem files
// beside them.
inline void signServerCertificate(const std::filesystem::path& folder, const std::string& name,
                                  const std::string& altNames) {
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before openssl reads it below.
    std::ofstream(folder / (name + ".ext"))
        << "subjectAltName=" << altNames << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
    // -nodes leaves the key unencrypted, so neither openssl nor the server has to ask for a
    // passphrase.
    runOpenssl(folder, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                        name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name});
    // The request was made without the alternative names; they enter the certificate here, through
    // -extfile.
    runOpenssl(folder, {"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial", "2",
                        "-days", "2", "-extfile", name + ".ext", "-out", name + ".pem"});
}

inline TestCertificates makeCertificates(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    // The self-signed CA has to come first, because both signing calls below read its certificate
    // and key.
    runOpenssl(folder, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Korvel Test CA", "-addext",
                        "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    // The release host is among the names so that a client that reaches this server through the
    // proxy tunnel still finds the host it asked for in the certificate.
    signServerCertificate(folder, "server", "IP:127.0.0.1,DNS:localhost,DNS:" + std::string(hub::kReleaseHost));
    // It chains to the same CA, so a client that refuses it does so over the name and not over
    // trust.
    signServerCertificate(folder, "stray", "DNS:stray.invalid");
    return {folder / "ca.pem", folder / "server.pem", folder / "server.key", folder / "stray.pem",
            folder / "stray.key"};
}

// (target, KEY=VALUE) pairs, as tools/https_server takes them.
using ServerRules = std::vector<std::pair<std::string, std::string>>;

// A constructed object has a started server with a known port. The job is handed to the launch and
// kept as a member, so the child stays tied to this object's lifetime.
class HttpsServer {
public:
    HttpsServer(const std::filesystem::path& folder, const TestCertificates& certificates, const ServerRules& rules,
                bool stray = false)
        : root_(folder / "root"), log_(folder / "requests.log"), job_(Job::create()) {
        // Creates the parent folder as well, which the launch below uses as the working directory.
        std::filesystem::create_directories(root_);
        std::vector<std::string> args = {"--cert", (stray ? certificates.strayCert : certificates.cert).string(),
                                         "--key",  (stray ? certificates.strayKey : certificates.key).string(),
                                         "--root", root_.string(),
                                         "--log",  log_.string()};
        for (const auto& [target, setting] : rules) {
            // Each pair becomes three arguments, so a rule for /a with KEY=1 adds --rule, /a and
            // KEY=1.
            args.insert(args.end(), {"--rule", target, setting});
        }
        platform::Handle output;
        process_ = launchProcess({toolPath("https_server"), folder, args}, false, &output, CaptureStream::Output, {},
                                 nullptr, &job_);
        // Waits for the child's first line, which makes the port known before any test can build a
        // URL.
        const std::string line = readLine(output.get());
        if (!line.starts_with("port ")) throw std::runtime_error("The HTTPS test server did not start");
        // The five characters of "port " are cut off: "port 40123" gives 40123.
        port_ = std::stoi(line.substr(5));
    }

    const std::filesystem::path& root() const { return root_; }
    int port() const { return port_; }
    std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& target) const { return origin() + target; }
    // The server as an HTTP proxy: CONNECT tunnels end at this server whatever the host.
    std::string proxy() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Every request logged so far, in order.
    std::vector<Json> requests() const {
        // The log is read afresh on each call, one JSON value per line; a log that does not exist
        // yet gives an empty list.
        std::vector<Json> entries;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) entries.push_back(Json::parse(line));
        return entries;
    }

private:
    std::filesystem::path root_;
    std::filesystem::path log_;
    // Declared before the process handle, so it exists before the launch and is destroyed after
    // the handle.
    Job job_;
    platform::Handle process_;
    int port_ = 0;
};

}  // namespace korvel::testing
