// A Cloud session as a user meets it: sequential signed-in JSON calls over HTTPS to the fake
// Cloud server on one kept-alive connection, each run side by side with a bare libcurl handle
// that fetches the same endpoint on its own kept-alive connection. Requests alternate between
// the two, so both see the same load. Prints the median and the spread (10th to 90th
// percentile) of one request for each, their ratio, and the connections the server saw.
//   cloud_session_bench [runs] [requests per run]
#include <curl/curl.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cloud/endpoint.h"
#include "cloud/request.h"
#include "cloud/session.h"
#include "tests/support/fake_cloud.h"

namespace {

using Clock = std::chrono::steady_clock;

// The fake server is set up with this token for its account, and both clients send it.
constexpr const char* kToken = "bench-token";
constexpr const char* kPath = "/api/v1/auth/me";

// libcurl may deliver a body in several pieces without a terminating zero, hence the append by
// length. Returning anything but the full byte count would make it abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// The peer: one easy handle, kept alive, verifying the server with the same trust store.
class BareCurl {
public:
    BareCurl(const std::string& url, const std::string& ca) : easy_(curl_easy_init()) {
        headers_ = curl_slist_append(headers_, (std::string("Authorization: Bearer ") + kToken).c_str());
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy_, CURLOPT_CAINFO, ca.c_str());
        // This name is how main later tells the bare requests from the session's in the server's
        // log.
        curl_easy_setopt(easy_, CURLOPT_USERAGENT, "bare");
        // The star turns proxies off for every host, even when the environment names one.
        curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*");
        // libcurl keeps only the pointer to this list, and likewise to body_ below, so both must
        // outlive the handle's use of them.
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &body_);
    }
    ~BareCurl() {
        // The handle goes first because it still refers to the header list.
        curl_easy_cleanup(easy_);
        curl_slist_free_all(headers_);
    }

    std::string fetch() {
        // collect only appends, so without this the previous reply would stay in front of the new
        // one.
        body_.clear();
        if (curl_easy_perform(easy_) != CURLE_OK) throw std::runtime_error("The bare request failed.");
        return body_;
    }

private:
    CURL* easy_;
    curl_slist* headers_ = nullptr;
    std::string body_;
};

// Sorts its own copy and takes the element at the rounded-down rank, without interpolation: for
// 200 values, share 0.5 gives 99.5 and so index 99. The values must not be empty, since size() - 1
// would wrap around.
double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

template <typename Action>
double microseconds(Action action) {
    const auto start = Clock::now();
    action();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const int requests = argc > 2 ? std::atoi(argv[2]) : 200;
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel-bench-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so pattern holds the real path only
    // after this call.
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const std::filesystem::path root = pattern;
    // Failures are kept here rather than returned at once, so the folder is removed on either
    // outcome.
    int status = 0;
    try {
        const korvel::testing::TestCertificates certificates = korvel::testing::makeCertificates(root / "tls");
        ::setenv("SSL_CERT_FILE", certificates.ca.c_str(), 1);
        const korvel::testing::FakeCloud server(root / "cloud", &certificates, {},
                                                korvel::Json{{"tokens", korvel::Json{{kToken, "ada"}}}});
        const korvel::cloud::Endpoint endpoint = korvel::cloud::parseServerUrl(server.origin());

        std::vector<double> sessionTimes;
        std::vector<double> bareTimes;
        std::vector<double> runRatios;
        for (int run = 0; run < runs; ++run) {
            std::vector<double> sessionRun;
            std::vector<double> bareRun;
            auto session = korvel::cloud::Session::open();
            // A new handle per run means its first fetch includes connecting and the TLS
            // handshake. That is one sample in 200 by default, too few to move the median.
            BareCurl bare(server.origin() + kPath, certificates.ca.string());
            for (int i = 0; i < requests; ++i) {
                sessionRun.push_back(
                    microseconds([&] { korvel::cloud::call(endpoint, "GET", kPath, korvel::Json(), kToken); }));
                bareRun.push_back(microseconds([&] { bare.fetch(); }));
            }
            // Above 1 means the session was slower: medians of 120 and 100 us give 1.20. One ratio
            // per run shows how far the result varies between runs.
            runRatios.push_back(percentile(sessionRun, 0.5) / percentile(bareRun, 0.5));
            sessionTimes.insert(sessionTimes.end(), sessionRun.begin(), sessionRun.end());
            bareTimes.insert(bareTimes.end(), bareRun.begin(), bareRun.end());
        }

        // Sets reduce the log to distinct connection numbers, however many requests each one
        // carried.
        std::set<std::int64_t> sessionConnections;
        std::set<std::int64_t> bareConnections;
        for (const korvel::Json& entry : server.requests()) {
            const bool isBare = korvel::testing::FakeCloud::headers(entry, "User-Agent") ==
                                std::vector<std::string>{"User-Agent: bare"};
            (isBare ? bareConnections : sessionConnections).insert(entry.at("connection").asInt());
        }
        std::printf("%d runs of %d requests each, interleaved\n", runs, requests);
        std::printf("session request: median %.1f us, p10 %.1f us, p90 %.1f us\n", percentile(sessionTimes, 0.5),
                    percentile(sessionTimes, 0.1), percentile(sessionTimes, 0.9));
        std::printf("bare libcurl:    median %.1f us, p10 %.1f us, p90 %.1f us\n", percentile(bareTimes, 0.5),
                    percentile(bareTimes, 0.1), percentile(bareTimes, 0.9));
        // The overall figure divides the medians of the pooled samples, so it need not equal the
        // median of the per-run ratios. Shares 0 and 1 pick the smallest and largest ratio.
        std::printf("ratio of medians: %.2f overall; per run min %.2f, median %.2f, max %.2f\n",
                    percentile(sessionTimes, 0.5) / percentile(bareTimes, 0.5), percentile(runRatios, 0),
                    percentile(runRatios, 0.5), percentile(runRatios, 1));
        // As many connections as runs means each client kept one open throughout; with the
        // defaults, a new one per request would show 1000 instead of 5.
        std::printf("connections: %zu for %d sessions, %zu for %d bare handles\n", sessionConnections.size(), runs,
                    bareConnections.size(), runs);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cloud_session_bench: %s\n", error.what());
        status = 1;
    }
    // The server is already destroyed when the try block ends, so its folder can go. The
    // error_code overload reports a failed removal without throwing, leaving the benchmark's
    // status unchanged.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return status;
}
