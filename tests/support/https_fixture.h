// Tests against the local HTTPS server: a temporary home, throw-away certificates whose CA is
// the only trust store (SSL_CERT_FILE), and no proxy unless a test sets one.
#pragma once

#include <stdlib.h>

#include <optional>

#include "tests/support/https_server.h"
#include "tests/support/temp_home.h"

namespace korvel::testing {

class HttpsTest : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        certificates = makeCertificates(root / "tls");
        ::setenv("SSL_CERT_FILE", certificates.ca.c_str(), 1);
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY",
                                 "no_proxy", "NO_PROXY"}) {
            ::unsetenv(name);
        }
    }

    HttpsServer& startServer(const ServerRules& rules = {}, bool stray = false) {
        server.emplace(root / "server", certificates, rules, stray);
        return *server;
    }

    // Requests for the official release host then reach the local server through its tunnel.
    void routeReleaseHostToServer() { ::setenv("https_proxy", server->proxy().c_str(), 1); }

    TestCertificates certificates;
    std::optional<HttpsServer> server;
};

}  // namespace korvel::testing
