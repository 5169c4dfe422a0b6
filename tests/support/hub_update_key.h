// An Ed25519 key pair made for the test run, as the publisher of hub updates holds one: its public
// half as the 64 hex digits the hub is configured with, and signatures in base64.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <string>

namespace korvel::testing {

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

}  // namespace korvel::testing
