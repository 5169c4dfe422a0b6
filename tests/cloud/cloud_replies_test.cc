// The checks the client makes of each Korvel Cloud reply before it uses it.
#include <gtest/gtest.h>

#include <string>

#include "cloud/cloud_manifest.h"
#include "cloud/cloud_projects.h"
#include "cloud/cloud_user.h"
#include "cloud/project_cover.h"
#include "cloud/project_members.h"
#include "core/json.h"
#include "core/sha256.h"
#include "tests/support/failure.h"

namespace {

using korvel::Json;
using korvel::testing::failureOf;

constexpr const char* kId = "0123abcd-4567-89ef-0123-456789abcdef";
// 64 lower-case hex digits, the length of a SHA-256 in text form.
const std::string kSha(64, 'a');

// Shared by the record, user and member tables. Successes and failures are both plain text, so one
// comparison serves every row.
struct Case {
    std::string reply;
    std::string expected;  // the kept record as JSON text, or the failure
};

// Parsing happens inside the try as well, so a typing slip in a table's JSON shows up as an
// unexpected message instead of ending the test.
std::string recordOf(const std::string& element) {
    try {
        return hub::parseCloudProject(Json::parse(element)).dump();
    } catch (const std::exception& error) {
        return error.what();
    }
}

// Absent role, revision and published become "", 0 and 0, and the unknown "extra" is dropped. A
// member that is present with the wrong type fails, null included: "revision":null gives "Expected
// integer", not 0.
TEST(CloudProjectRecord, KeepsTheKnownMembersWithDefaults) {
    const std::string id = std::string("\"id\":\"") + kId + "\"";
    // Left open after the comma, so a row adds its last members and the closing brace. The
    // expected text has its members in alphabetical order, whatever order the reply used.
    const std::string base = "{\"id\":\"" + std::string(kId) + "\",\"name\":\"Game\",";
    const std::string kept = "\"name\":\"Game\",\"published\":0,\"revision\":0,\"role\":\"\"}";
    const Case cases[] = {
        {"{" + id + ",\"name\":\"Game\"}", "{" + id + "," + kept},
        {base + "\"role\":\"owner\",\"revision\":7,\"published\":3,\"extra\":[1]}",
         "{" + id + ",\"name\":\"Game\",\"published\":3,\"revision\":7,\"role\":\"owner\"}"},
        {"{\"name\":\"Game\"}", "Invalid project ID from Korvel Cloud"},
        {"{\"id\":\"0123ABCD-4567-89ef-0123-456789abcdef\",\"name\":\"Game\"}", "Invalid project ID from Korvel Cloud"},
        {"{\"id\":\"0123abcd-4567-89ef-0123-456789abcde\",\"name\":\"Game\"}", "Invalid project ID from Korvel Cloud"},
        {"{\"id\":\"0123abcd-4567-89ef-0123-456789abcdef0\",\"name\":\"Game\"}",
         "Invalid project ID from Korvel Cloud"},
        {"{\"id\":\"0123abc-d4567-89ef-0123-456789abcdef\",\"name\":\"Game\"}", "Invalid project ID from Korvel Cloud"},
        {"{\"id\":5,\"name\":\"Game\"}", "Expected string"},
        {"[]", "Invalid project ID from Korvel Cloud"},
        {"{" + id + "}", "Missing JSON property 'name'"},
        {"{" + id + ",\"name\":null}", "Expected string"},
        {base + "\"role\":5}", "Expected string"},
        {base + "\"revision\":\"7\"}", "Expected integer"},
        {base + "\"published\":1.5}", "Expected integer"},
        {base + "\"revision\":null}", "Expected integer"},
    };
    for (const Case& c : cases) EXPECT_EQ(recordOf(c.reply), c.expected) << c.reply;
}

// A bad cover is left out while the record itself survives. To be kept, it needs an integer size
// from 8 to 16777216 (16 MiB), both ends included, and 64 lower-case hex digits; 7, 16777217 and
// 8.0 all fail.
TEST(CloudProjectRecord, KeepsOnlyAWholeCover) {
    const std::string base = "{\"id\":\"" + std::string(kId) + "\",\"name\":\"Game\",\"cover\":";
    // The size is passed as JSON text rather than a number, so rows can also write -8, 8.0 or a
    // quoted "8".
    const auto cover = [](const std::string& sha, const std::string& bytes) {
        return "{\"bytes\":" + bytes + ",\"sha256\":\"" + sha + "\"}";
    };
    const struct {
        std::string cover;
        bool kept;
    } cases[] = {
        {cover(kSha, "8"), true},
        {cover(kSha, "16777216"), true},
        {cover(std::string(64, 'f') + "", "1000"), true},
        {cover(kSha, "7"), false},
        {cover(kSha, "16777217"), false},
        {cover(kSha, "-8"), false},
        {cover(kSha, "8.0"), false},
        {cover(kSha, "\"8\""), false},
        {cover(std::string(63, 'a'), "8"), false},
        {cover(std::string(65, 'a'), "8"), false},
        {cover(std::string(64, 'A'), "8"), false},
        {cover(std::string(63, 'a') + "g", "8"), false},
        {"{\"bytes\":8}", false},
        {"{\"sha256\":\"" + kSha + "\"}", false},
        {"{\"bytes\":8,\"sha256\":5}", false},
        {"null", false},
        {"\"" + kSha + "\"", false},
        {"[8]", false},
    };
    for (const auto& c : cases) {
        const Json record = hub::parseCloudProject(Json::parse(base + c.cover + "}"));
        // ASSERT rather than EXPECT: if a cover were wrongly missing, the at("cover") below must
        // not be reached.
        ASSERT_EQ(record.contains("cover"), c.kept) << c.cover;
        if (c.kept) {
            EXPECT_EQ(record.at("cover"), Json::parse(c.cover)) << c.cover;
        }
    }
}

// Joins the fields with "|" and writes "-" for an absent optional, so an empty value ("||") stays
// distinct from a missing one. The last field is the name shown to people.
std::string userOf(const std::string& reply) {
    try {
        const korvel::cloud::CloudUser user = korvel::cloud::parseCloudUser(Json::parse(reply));
        return user.id + "|" + user.email + "|" + user.username.value_or("-") + "|" + user.displayName.value_or("-") +
               "|" + user.avatar.value_or("-") + "|" + korvel::cloud::shownName(user);
    } catch (const std::exception& error) {
        return error.what();
    }
}

TEST(CloudUser, NeedsAnEmailAndShowsTheBestName) {
    const Case cases[] = {
        {R"({"user":{"id":"u","email":"ann@x.org","username":"ann","displayName":"Ann B","avatar":"QQ=="}})",
         "u|ann@x.org|ann|Ann B|QQ==|Ann B"},
        {R"({"user":{"email":"ann@x.org","username":"ann","displayName":null}})", "|ann@x.org|ann|-|-|ann"},
        {R"({"user":{"email":"ann@x.org","displayName":""}})", "|ann@x.org|-||-|ann"},
        {R"({"user":{"email":"ann@b@x.org","username":7,"displayName":[],"avatar":{}}})", "|ann@b@x.org|-|-|-|ann"},
        {R"({"user":{"email":"ann"}})", "|ann|-|-|-|ann"},
        {R"({"user":{"email":""}})", "||-|-|-|"},
        {R"({"user":{"id":"u"}})", "Missing JSON property 'email'"},
        {R"({"user":{"email":5}})", "Expected string"},
        {R"({"user":{"email":"a@x","id":5}})", "Expected string"},
        {R"({"user":"ann@x.org"})", "Expected object"},
        {R"({"user":null})", "Expected object"},
        {R"({"email":"ann@x.org"})", "Missing JSON property 'user'"},
        {"null", "Expected object"},
    };
    for (const Case& c : cases) EXPECT_EQ(userOf(c.reply), c.expected) << c.reply;
}

// Text gathered so far is discarded on an exception, so a failing row yields the message alone.
std::string membersOf(const std::string& reply) {
    try {
        std::string text;
        for (const korvel::cloud::ProjectMember& member : korvel::cloud::parseProjectMembers(Json::parse(reply))) {
            text += member.id + "|" + member.role + "|" + member.username.value_or("-") + "|" +
                    member.displayName.value_or("-") + ";";
        }
        return text;
    } catch (const std::exception& error) {
        return error.what();
    }
}

// A member with a missing or mistyped id or role fails the reply instead of being skipped, whereas
// a null username or a numeric displayName is merely treated as absent. An empty list is valid.
TEST(ProjectMembers, EachNeedsAStringIdAndRole) {
    const Case cases[] = {
        {R"({"members":[]})", ""},
        {R"({"members":[{"id":"a","role":"owner","username":"ann","displayName":"Ann"},{"id":"b","role":"viewer",)"
         R"("username":null,"displayName":3}]})",
         "a|owner|ann|Ann;b|viewer|-|-;"},
        {R"({"members":[{"id":"a"}]})", "Missing JSON property 'role'"},
        {R"({"members":[{"role":"owner"}]})", "Missing JSON property 'id'"},
        {R"({"members":[{"id":1,"role":"owner"}]})", "Expected string"},
        {R"({"members":[{"id":"a","role":null}]})", "Expected string"},
        {R"({"members":["a"]})", "Expected object"},
        {R"({"members":{}})", "Expected array"},
        {R"({})", "Missing JSON property 'members'"},
        {"null", "Expected object"},
    };
    for (const Case& c : cases) EXPECT_EQ(membersOf(c.reply), c.expected) << c.reply;
}

// Requested 0 accepts whichever positive revision arrives; any other number must match exactly, so
// a reply of 6 to a request for 5 is refused. An absent or null engine becomes empty, but an empty
// string is an error. Prerelease versions pass, build suffixes do not. A missing viewer stays
// unset, while null is a type error.
TEST(CloudManifest, NeedsTheRevisionAskedForAndAnExactEngine) {
    const struct {
        std::string reply;
        std::int64_t requested;
        std::string expected;
    } cases[] = {
        {R"({"revision":6,"engine":"1.4.0","viewer":false})", 0, "6|1.4.0|false"},
        {R"({"revision":5,"engine":"1.4.0-beta.2","viewer":true})", 5, "5|1.4.0-beta.2|true"},
        {R"({"revision":6,"engine":null})", 0, "6||-"},
        {R"({"revision":6})", 6, "6||-"},
        {R"({"revision":0,"engine":"1.4.0"})", 0, "The requested Cloud revision is unavailable"},
        {R"({"engine":"1.4.0"})", 0, "The requested Cloud revision is unavailable"},
        {R"({"revision":-1})", 0, "The requested Cloud revision is unavailable"},
        {R"({"revision":6})", 5, "The requested Cloud revision is unavailable"},
        {"null", 0, "The requested Cloud revision is unavailable"},
        {R"({"revision":"6"})", 0, "Expected integer"},
        {R"({"revision":6,"engine":"1.4"})", 0, "Invalid engine version in the Cloud manifest"},
        {R"({"revision":6,"engine":"1.4.0+build"})", 0, "Invalid engine version in the Cloud manifest"},
        {R"({"revision":6,"engine":""})", 0, "Invalid engine version in the Cloud manifest"},
        {R"({"revision":6,"engine":140})", 0, "Expected string"},
        {R"({"revision":6,"viewer":"yes"})", 0, "Expected boolean"},
        {R"({"revision":6,"viewer":null})", 0, "Expected boolean"},
    };
    for (const auto& c : cases) {
        std::string outcome;
        try {
            const korvel::cloud::CloudManifest manifest =
                korvel::cloud::parseCloudManifest(Json::parse(c.reply), c.requested);
            // "-" marks a viewer flag that was not sent, which is different from false: "6||-" has
            // neither engine nor flag.
            outcome = std::to_string(manifest.revision) + "|" + manifest.engine + "|" +
                      (manifest.viewer ? (*manifest.viewer ? "true" : "false") : "-");
        } catch (const std::exception& error) {
            outcome = error.what();
        }
        EXPECT_EQ(outcome, c.expected) << c.reply << " asked " << c.requested;
    }
}

// A blob must match the promised size and hash and also begin with the PNG signature. Every
// refusal has the same message, so each row has to break something specific for the table to mean
// anything.
TEST(ProjectCover, OnlyThePromisedPngIsAccepted) {
    // The 8 is the length of the PNG signature. The rest need not be a real image for this check,
    // giving 15 bytes in total.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";
    // Describes the given bytes truthfully, so a row fails on size or hash only when it pairs
    // different bytes with png's cover.
    const auto cover = [](const std::string& bytes) {
        return Json::Object{{"bytes", static_cast<std::int64_t>(bytes.size())}, {"sha256", korvel::sha256Hex(bytes)}};
    };
    EXPECT_EQ(failureOf([&] { korvel::cloud::checkCoverBlob(png, cover(png)); }), korvel::testing::kNoFailure);
    std::string changed = png;
    // Same length, another last byte: the size still agrees, so just the hash can reveal the
    // change.
    changed.back() = 'F';
    const std::string gif = "GIF89a-picture";
    // The GIF and the empty blob come with covers that match them, so size and hash agree and it
    // is the content that gets refused.
    const struct {
        std::string bytes;
        Json cover;
    } refused[] = {
        {png.substr(0, png.size() - 1), cover(png)},
        {png + "x", cover(png)},
        {changed, cover(png)},
        {gif, cover(gif)},
        {"", cover("")},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(failureOf([&] { korvel::cloud::checkCoverBlob(c.bytes, c.cover); }),
                  "Invalid Korvel Cloud project cover")
            << c.bytes;
    }
}

}  // namespace
