#include "runtimes/hub_update_signature.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <functional>
#include <memory>
#include <string>

namespace hub {
namespace {

// An Ed25519 key pair made for the test run, with its public half as hex.
struct TestKey {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                            &EVP_PKEY_free};

    std::string publicHex() const {
        unsigned char raw[32];
        std::size_t size = sizeof raw;
        EVP_PKEY_get_raw_public_key(key.get(), raw, &size);
        std::string hex;
        for (const unsigned char byte : raw) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[byte >> 4];
            hex += digits[byte & 15];
        }
        return hex;
    }

    std::string sign(const std::string& text) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get());
        unsigned char signature[64];
        std::size_t size = sizeof signature;
        EVP_DigestSign(context.get(), signature, &size, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size());
        unsigned char encoded[100];
        const int length = EVP_EncodeBlock(encoded, signature, static_cast<int>(size));
        return std::string(reinterpret_cast<char*>(encoded), static_cast<std::size_t>(length));
    }
};

Release release() {
    return {"0.5.0", "stable", 52428800, std::string(64, 'a'), ""};
}

TEST(HubUpdateSignature, SignsTheEntryFieldsInTheirOrder) {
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
        Release changed = signed_;
        std::string key = publisher.publicHex();
        c.change(changed, key);
        try {
            verifyHubUpdateSignature(changed, key);
            ADD_FAILURE() << "trusted";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Hub update signature is not trusted");
        }
    }
}

TEST(HubUpdateSignature, ATestBuildHasNoKeyBuiltIn) { EXPECT_EQ(builtInHubUpdateKey(), ""); }

}  // namespace
}  // namespace hub
