/*
 * Fixes the exact text that a Hub release signature covers and checks that verification accepts it
 * under the matching public key alone. The signing test and the verifying test share one sample
 * release; the second signs it once, then spoils one thing at a time in a copy and expects the
 * same error for each.
 */
#include "runtimes/hub_update_signature.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/hub_update_key.h"

namespace hub {
namespace {

using korvel::testing::TestKey;

Release release() {
    return {"0.5.0", "stable", 52428800, std::string(64, 'a'), ""};
}

TEST(HubUpdateSignature, SignsTheEntryFieldsInTheirOrder) {
    // The digest comes before the size here, the reverse of their order in Release, and each field
    // ends with a newline, the last one too.
    EXPECT_EQ(hubUpdateSignedText(release()),
              "korvel-hub-update-v1\n0.5.0\nstable\n" + std::string(64, 'a') + "\n52428800\n");
}

TEST(HubUpdateSignature, TrustsOnlyTheKeysOwnSignatureOfTheSameEntry) {
    const TestKey publisher, other;
    Release signed_ = release();
    signed_.signature = publisher.sign(hubUpdateSignedText(signed_));
    EXPECT_NO_THROW(verifyHubUpdateSignature(signed_, publisher.publicHex()));

    struct Case {
        const char* name;
        std::function<void(Release&, std::string&)> change;
    };
    const Case cases[] = {
        {"another key's signature", [&](Release& r, std::string&) { r.signature = other.sign(hubUpdateSignedText(r)); }},
        {"checked against another key", [&](Release&, std::string& key) { key = other.publicHex(); }},
        {"a build without a key", [](Release&, std::string& key) { key.clear(); }},
        {"a key that is not hex", [](Release&, std::string& key) { key[5] = 'g'; }},
        {"a key one digit short", [](Release&, std::string& key) { key.pop_back(); }},
        {"no signature", [](Release& r, std::string&) { r.signature.clear(); }},
        {"a signature that is not base64", [](Release& r, std::string&) { r.signature[3] = '*'; }},
        {"a truncated signature", [](Release& r, std::string&) { r.signature = r.signature.substr(0, 64); }},
        {"another version", [](Release& r, std::string&) { r.version = "0.5.1"; }},
        {"another channel", [](Release& r, std::string&) { r.channel = "stablf"; }},
        {"another digest", [](Release& r, std::string&) { r.sha256[63] = 'b'; }},
        {"another size", [](Release& r, std::string&) { r.bytes += 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the good release and key, so one case's damage cannot carry over
        // into the next.
        Release changed = signed_;
        std::string key = publisher.publicHex();
        c.change(changed, key);
        try {
            verifyHubUpdateSignature(changed, key);
            // Reached when nothing was thrown; it records the failure without throwing, so the
            // catch below does not swallow it.
            ADD_FAILURE() << "trusted";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Hub update signature is not trusted");
        }
    }
}

TEST(HubUpdateSignature, ATestBuildHasNoKeyBuiltIn) { EXPECT_EQ(builtInHubUpdateKey(), ""); }

}  // namespace
}  // namespace hub
