/*
 * Checks how catalogs and the files beside them are opened and read, from local paths and over
 * HTTPS. Opening a stream validates the location and reaches the file or server; read() then
 * delivers the bytes in pieces, and each stage reports failure by its own message. The tests
 * compare those messages exactly, with kNoFailure standing for success. Local cases use a
 * temporary folder, while HTTPS cases use a test server that records requests and can be told to
 * misbehave. An optional cancel flag is passed by pointer and watched during both opening and
 * reading.
 */
#include "runtimes/catalog_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/failure.h"
#include "tests/support/https_fixture.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::failureOf;
using korvel::testing::kNoFailure;

std::string readAll(CatalogStream& stream) {
    std::string bytes;
    // The buffer is far smaller than the larger test bodies, so reading them takes many calls, and
    // the loop ends when read() returns 0.
    char piece[1000];
    while (const std::size_t count = stream.read(piece, sizeof piece)) bytes.append(piece, count);
    return bytes;
}

std::string readResource(const std::string& location, const std::string& resource, CancelFlag cancel = nullptr) {
    // An empty resource reads the catalog itself; a name is looked up relative to the catalog's
    // folder.
    CatalogStream stream = openCatalogStream(location, resource, cancel);
    return readAll(stream);
}

std::string jsonFailure(std::string_view text) {
    // Takes the expected text from the parser itself, so a test can require the same error without
    // repeating its wording.
    return failureOf([&] { Json::parse(text); });
}

class LocalCatalogTest : public korvel::testing::TempHome {
protected:
    // Gives the path alone; each test writes the file it wants there.
    std::string catalog() const { return (root / "cat" / "catalog.json").string(); }
};

TEST_F(LocalCatalogTest, LocationsRefusedBeforeAnyAccess) {
    struct Case {
        std::string location;
        std::string message;
    };
    // The explicit length 13 keeps the zero byte and what follows it, where a plain literal would
    // stop at "/cat/a". The byte C3 must be followed by a continuation byte in UTF-8, and "(" is
    // not one. The long path is 8193 bytes. An address with http, or with a single slash after
    // https:, is treated as a local path and fails for not being absolute.
    const Case cases[] = {
        {"", "Invalid catalog location"},
        {"/cat/a\nb.json", "Invalid catalog location"},
        {"/cat/a\rb.json", "Invalid catalog location"},
        {std::string("/cat/a\0b.json", 13), "Invalid catalog location"},
        {"/cat/\xC3(.json", "Invalid catalog location"},
        {"/" + std::string(8192, 'a'), "Invalid catalog location"},
        {"catalog.json", "Expected an absolute local path"},
        {"http://server/c.json", "Expected an absolute local path"},
        {"https:/server/c.json", "Expected an absolute local path"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { openCatalogStream(c.location, {}, nullptr); }), c.message) << c.location;
    }
}

TEST_F(LocalCatalogTest, ChainAndFileFailures) {
    writeText(root / "cat" / "catalog.json", "{}");
    // A folder with a file's name must be reported as a missing file, not opened.
    fs::create_directories(root / "cat" / "folder.json");
    // One link replaces a folder in the path and the other replaces the file, so both positions
    // are checked.
    fs::create_symlink(root / "cat", root / "linked");
    fs::create_symlink(root / "cat" / "catalog.json", root / "cat" / "link.json");
    struct Case {
        std::string location;
        std::string resource;
        std::string message;
    };
    const std::string cat = (root / "cat").string();
    // The first case succeeds and shows that the setup is sound. For missing folders and links the
    // message names the component at fault, so a link to the folder is reported without the file
    // name. Dot components are refused even though both paths lead to the real catalog. A name of
    // 300 bytes exceeds the usual Linux limit of 255, so looking it up fails with something other
    // than "not found".
    const Case cases[] = {
        {catalog(), "", kNoFailure},
        {catalog(), "packages/x.korvel-runtime", "Missing folder: " + cat + "/packages"},
        {cat + "/missing.json", "", "Missing file: " + cat + "/missing.json"},
        {cat + "/folder.json", "", "Missing file: " + cat + "/folder.json"},
        {cat + "/link.json", "", "Linked path: " + cat + "/link.json"},
        {(root / "linked" / "catalog.json").string(), "", "Linked path: " + (root / "linked").string()},
        {cat + "/../cat/catalog.json", "", "Invalid path component"},
        {cat + "/./catalog.json", "", "Invalid path component"},
        {cat + "/gone/catalog.json", "", "Missing folder: " + cat + "/gone"},
        {cat + "/" + std::string(300, 'n'), "", "Cannot inspect " + cat + "/" + std::string(300, 'n')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { openCatalogStream(c.location, c.resource, nullptr); }), c.message) << c.location;
    }
}

TEST_F(LocalCatalogTest, ResourcesLieBesideTheCatalog) {
    writeText(root / "cat" / "catalog.json", "{}");
    // At 70000 bytes the package takes 70 full reads of the 1000-byte piece, so lost or repeated
    // pieces would show.
    writeText(root / "cat" / "packages" / "abc.korvel-runtime", std::string(70000, 'p'));
    writeText(root / "cat" / "KorvelHubUpdate.pkg", "setup");
    EXPECT_EQ(readResource(catalog(), "packages/abc.korvel-runtime"), std::string(70000, 'p'));
    EXPECT_EQ(readResource(catalog(), "KorvelHubUpdate.pkg"), "setup");
    EXPECT_EQ(readResource(catalog(), ""), "{}");
}

TEST_F(LocalCatalogTest, JsonSizeLimitByteOrderMarkAndEmptyDocument) {
    // The document is 40008 bytes: six before the value, 40000 in it and two after.
    const std::string document = "{\"a\":\"" + std::string(40000, 'x') + "\"}";
    writeText(root / "cat" / "catalog.json", document);
    // The limit is inclusive: a document of exactly that size is accepted, and a limit one byte
    // lower refuses it.
    EXPECT_EQ(readCatalogJson(catalog(), document.size(), nullptr).getString("a", "").size(), 40000u);
    EXPECT_EQ(failureOf([&] { readCatalogJson(catalog(), document.size() - 1, nullptr); }),
              "Oversized runtime metadata");

    // The three leading bytes are a UTF-8 byte order mark, which has to be skipped before parsing.
    writeText(root / "cat" / "catalog.json", "\xEF\xBB\xBF{\"format\":\"x\"}");
    EXPECT_EQ(readCatalogJson(catalog(), 1024, nullptr).getString("format", ""), "x");

    writeText(root / "cat" / "catalog.json", "");
    // An empty file is not a special case: it fails with the parser's own error for empty text.
    EXPECT_EQ(failureOf([&] { readCatalogJson(catalog(), 1024, nullptr); }), jsonFailure(""));
}

TEST_F(LocalCatalogTest, CancelFlagStopsOpeningAndTheNextRead) {
    writeText(root / "cat" / "catalog.json", std::string(5000, ' '));
    std::atomic<bool> cancel{true};
    // An empty location would normally give "Invalid catalog location", so this message shows that
    // the flag is looked at before the location.
    EXPECT_EQ(failureOf([&] { openCatalogStream("", {}, &cancel); }), "Download cancelled");
    cancel = false;
    // The stream keeps watching the flag after opening, so the flag is declared first and outlives
    // it.
    CatalogStream stream = openCatalogStream(catalog(), {}, &cancel);
    char piece[100];
    EXPECT_EQ(stream.read(piece, sizeof piece), 100u);
    cancel = true;
    // There are 4900 bytes left to read, so the failure comes from the flag and not from the end
    // of the file.
    EXPECT_EQ(failureOf([&] { stream.read(piece, sizeof piece); }), "Download cancelled");
}

class HttpsCatalogTest : public korvel::testing::HttpsTest {};

TEST_F(HttpsCatalogTest, AddressesRefusedBeforeAnyRequest) {
    korvel::testing::HttpsServer& server = startServer();
    const std::string origin = server.origin();
    const std::string authority = origin.substr(8);
    struct Case {
        std::string location;
        std::string message;
    };
    // Several addresses point at the running server, so a request sent before the check would be
    // recorded there. Port 99999 is above the largest port, 65535, and "x" is no number. A path
    // ending in a slash names a folder, not a file.
    const Case cases[] = {
        {"https://server/c.json?x=1", "Expected a direct HTTPS catalog URL"},
        {origin + "/c.json#top", "Expected a direct HTTPS catalog URL"},
        {origin + "/a\\c.json", "Expected a direct HTTPS catalog URL"},
        {"https://user:password@" + authority + "/c.json", "Expected a public HTTPS catalog URL without credentials"},
        {"https://user@" + authority + "/c.json", "Expected a public HTTPS catalog URL without credentials"},
        {"https://" + authority, "Expected a public HTTPS catalog URL without credentials"},
        {"https:///c.json", "Expected a public HTTPS catalog URL without credentials"},
        {"https://127.0.0.1:99999/c.json", "Expected a public HTTPS catalog URL without credentials"},
        {"https://127.0.0.1:x/c.json", "Expected a public HTTPS catalog URL without credentials"},
        {"https://server/", "Expected an HTTPS catalog file"},
        {origin + "/downloads/", "Expected an HTTPS catalog file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { openCatalogStream(c.location, {}, nullptr); }), c.message) << c.location;
    }
    // Refusal has to happen before any request reaches the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpsCatalogTest, FetchesWithOnlyHostAndUserAgent) {
    korvel::testing::HttpsServer& server = startServer();
    writeText(server.root() / "downloads" / "c.json", "{\"format\":\"korvel-releases-v1\"}");
    // The scheme is written in capitals to show that it is matched without regard to case.
    const std::string location = "HTTPS://" + server.origin().substr(8) + "/downloads/c.json";
    EXPECT_EQ(readCatalogJson(location, 1024, nullptr).getString("format", ""), "korvel-releases-v1");
    const std::vector<Json> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].getString("method", ""), "GET");
    EXPECT_EQ(requests[0].getString("target", ""), "/downloads/c.json");
    // The whole header list is compared, so any extra header, such as a default one added by the
    // HTTP library, fails the test.
    EXPECT_EQ(requests[0].at("headers"),
              Json(Json::Array{"Host: " + server.origin().substr(8), "User-Agent: KorvelHub/1"}));
}

TEST_F(HttpsCatalogTest, ResourcesAreRequestedBesideTheCatalog) {
    korvel::testing::HttpsServer& server = startServer();
    writeText(server.root() / "downloads" / "KorvelHubUpdate.pkg", std::string(200000, 's'));
    writeText(server.root() / "downloads" / "packages" / "d.korvel-runtime", "package");
    const std::string catalog = server.url("/downloads/catalog.json");
    EXPECT_EQ(readResource(catalog, "KorvelHubUpdate.pkg"), std::string(200000, 's'));
    EXPECT_EQ(readResource(catalog, "packages/d.korvel-runtime"), "package");
    const std::vector<Json> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].getString("target", ""), "/downloads/KorvelHubUpdate.pkg");
    EXPECT_EQ(requests[1].getString("target", ""), "/downloads/packages/d.korvel-runtime");
    // Each stream opens a connection of its own. Both defaults are 0, so missing connection
    // numbers would be equal and fail this check.
    EXPECT_NE(requests[0].getInt("connection", 0), requests[1].getInt("connection", 0));
}

// The network sockets of this process, by descriptor.
std::vector<int> networkSockets() {
    std::vector<int> sockets;
    // Linux lists each open descriptor of the process here under its number, which is why the file
    // name can be read as an integer.
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        const int descriptor = std::stoi(entry.path().filename().string());
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        // The call fails on descriptors that are not sockets, including the one used to list this
        // folder, and the family test drops local sockets.
        if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
            (address.ss_family == AF_INET || address.ss_family == AF_INET6)) {
            sockets.push_back(descriptor);
        }
    }
    return sockets;
}

TEST_F(HttpsCatalogTest, ConnectionIsClosedOnExec) {
    korvel::testing::HttpsServer& server = startServer();
    // The body is much larger than the 100 bytes read below, and the stream stays in scope, so its
    // connection can be inspected while in use.
    writeText(server.root() / "c.json", std::string(500000, 'c'));
    CatalogStream stream = openCatalogStream(server.url("/c.json"), {}, nullptr);
    char piece[100];
    EXPECT_EQ(stream.read(piece, sizeof piece), 100u);
    const std::vector<int> sockets = networkSockets();
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(sockets.empty());
    // A child process started during a download must not inherit the connection.
    for (const int descriptor : sockets) EXPECT_NE(::fcntl(descriptor, F_GETFD) & FD_CLOEXEC, 0) << descriptor;
}

TEST_F(HttpsCatalogTest, OnlyStatus200CountsAndRedirectsAreNeverFollowed) {
    // Two entries with the same path act together, so /moved.json answers 302 with a Location that
    // points at a file that exists.
    korvel::testing::HttpsServer& server = startServer({
        {"/moved.json", "status=302"},
        {"/moved.json", "header=Location: /c.json"},
        {"/same.json", "status=304"},
        {"/error.json", "status=500"},
    });
    writeText(server.root() / "c.json", "{}");
    for (const char* target : {"/moved.json", "/same.json", "/error.json", "/missing.json"}) {
        EXPECT_EQ(failureOf([&] { openCatalogStream(server.url(target), {}, nullptr); }),
                  "Expected a direct HTTP 200 response from the HTTPS server")
            << target;
    }
    const std::vector<Json> requests = server.requests();
    // One request for each target: nothing was retried and no redirect was followed.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].getString("target", ""), "/moved.json");
    for (const Json& request : requests) EXPECT_NE(request.getString("target", ""), "/c.json");
}

TEST_F(HttpsCatalogTest, CertificatesAreAlwaysVerified) {
    // The second argument gives a server whose certificate the client must not accept, although
    // the file itself exists.
    korvel::testing::HttpsServer& stray = startServer({}, true);
    writeText(stray.root() / "c.json", "{}");
    EXPECT_EQ(failureOf([&] { openCatalogStream(stray.url("/c.json"), {}, nullptr); }),
              "HTTPS runtime download failed");
    // Destroys the first server before the next one starts; the reference stray must not be used
    // from here on.
    server.reset();

    korvel::testing::HttpsServer& trusted = startServer();
    writeText(trusted.root() / "c.json", "{}");
    // The same request succeeds with the normal test certificate, so the refusal above was about
    // the certificate.
    EXPECT_EQ(failureOf([&] { openCatalogStream(trusted.url("/c.json"), {}, nullptr); }), kNoFailure);
    // The system's own trust store does not know the test CA.
    ::unsetenv("SSL_CERT_FILE");
    // The server is unchanged and has just worked, so what makes this fail is the loss of the test
    // CA. It also shows that the trust setting is read again for a new stream.
    EXPECT_EQ(failureOf([&] { openCatalogStream(trusted.url("/c.json"), {}, nullptr); }),
              "HTTPS runtime download failed");
}

TEST_F(HttpsCatalogTest, NothingListeningFailsTheRequest) {
    // The address is copied out as a string, so it stays usable after the server is gone and its
    // port is closed.
    const std::string location = startServer().url("/c.json");
    server.reset();
    EXPECT_EQ(failureOf([&] { openCatalogStream(location, {}, nullptr); }), "HTTPS runtime download failed");
}

TEST_F(HttpsCatalogTest, BrokenBodiesInterruptTheDownload) {
    // The first body is cut at 30000 of 50000 bytes, and the second declares 10 bytes but sends 3.
    // Both must fail instead of passing as a shorter file. The third pauses but delivers
    // everything.
    korvel::testing::HttpsServer& server = startServer({
        {"/cut.json", "close-after=30000"},
        {"/short.json", "body=abc"},
        {"/short.json", "length=10"},
        {"/slow.json", "pause-ms=30"},
    });
    writeText(server.root() / "cut.json", std::string(50000, 'c'));
    writeText(server.root() / "slow.json", std::string(40000, 'w'));
    EXPECT_EQ(failureOf([&] { readResource(server.url("/cut.json"), {}); }), "Interrupted HTTPS download");
    EXPECT_EQ(failureOf([&] { readResource(server.url("/short.json"), {}); }), "Interrupted HTTPS download");
    // A slow body is not a broken one: pauses within the limits must not end the download.
    EXPECT_EQ(readResource(server.url("/slow.json"), {}), std::string(40000, 'w'));
}

TEST_F(HttpsCatalogTest, CancelFlagStopsAStalledBody) {
    // The server stops after 100 bytes, exactly what the first read takes, so the second read has
    // nothing to return and has to wait.
    korvel::testing::HttpsServer& server = startServer({
        {"/stall.json", "body=" + std::string(10000, 's')},
        {"/stall.json", "stall-after=100"},
    });
    std::atomic<bool> cancel{false};
    CatalogStream stream = openCatalogStream(server.url("/stall.json"), {}, &cancel);
    char piece[100];
    EXPECT_EQ(stream.read(piece, sizeof piece), 100u);
    // The flag is set from another thread because this one is blocked in read() at that time.
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    // The message separates a cancel from a timeout, which would give "Interrupted HTTPS
    // download".
    EXPECT_EQ(failureOf([&] { stream.read(piece, sizeof piece); }), "Download cancelled");
    canceller.join();
}

TEST_F(HttpsCatalogTest, StalledBodyTimesOutWithTheShortLimitsOfACancellableCaller) {
    korvel::testing::HttpsServer& server = startServer({
        {"/stall.json", "body=" + std::string(10000, 's')},
        {"/stall.json", "stall-after=10"},
    });
    // The flag is never set. Passing it is enough to select the short time limits, which keep this
    // test from waiting long.
    std::atomic<bool> cancel{false};
    CatalogStream stream = openCatalogStream(server.url("/stall.json"), {}, &cancel);
    char piece[100];
    // read() returns the 10 bytes that arrived and does not wait to fill the buffer; the stall
    // shows on the next call.
    EXPECT_EQ(stream.read(piece, sizeof piece), 10u);
    EXPECT_EQ(failureOf([&] { stream.read(piece, sizeof piece); }), "Interrupted HTTPS download");
}

TEST_F(HttpsCatalogTest, SilentServerTimesOutWithTheShortLimitsOfACancellableCaller) {
    korvel::testing::HttpsServer& server = startServer({{"/c.json", "silent=1"}});
    std::atomic<bool> cancel{false};
    // With no response at all the failure comes from opening the stream, so its message differs
    // from that of a body that stalls midway.
    EXPECT_EQ(failureOf([&] { openCatalogStream(server.url("/c.json"), {}, &cancel); }),
              "HTTPS runtime download failed");
    // The server did receive the request, so the connection worked and the client gave up waiting
    // without a second try.
    EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace hub
