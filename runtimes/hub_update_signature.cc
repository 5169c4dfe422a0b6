/*
 * Decides whether a release carries a valid Ed25519 signature by a given public key. The key is
 * decoded from hex and the signature from base64, and OpenSSL checks them against a text rebuilt
 * from the release's fields. Each failure on the way, from a bad digit to a failed allocation,
 * yields false, which the public check turns into one exception.
 */
#include "runtimes/hub_update_signature.h"

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/base64.h"

namespace hub {
namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

std::optional<std::array<unsigned char, kKeyBytes>> parseKey(std::string_view hex) {
    // With the length fixed first, each substr below stays in range and every key byte gets
    // filled. The pair "3f" becomes 3 * 16 + 15 = 63.
    if (hex.size() != 2 * kKeyBytes) return std::nullopt;
    std::array<unsigned char, kKeyBytes> key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        int value = 0;
        for (const char c : hex.substr(2 * i, 2)) {
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
        }
        key[i] = static_cast<unsigned char>(value);
    }
    return key;
}

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

bool signatureHolds(const Release& release, std::string_view publicKeyHex) {
    const auto key = parseKey(publicKeyHex);
    const std::optional<std::string> signature = korvel::decodeBase64Strict(release.signature);
    if (!key || !signature || signature->size() != kSignatureBytes) return false;
    const std::unique_ptr<EVP_PKEY, KeyFree> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key->data(), key->size()));
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // Ed25519 hashes internally, so the digest type passed to the init call is null, and the whole
    // text is verified in a single call.
    if (!publicKey || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1) {
        return false;
    }
    const std::string text = hubUpdateSignedText(release);
    // Compared with 1 because OpenSSL may report an error as a negative number, which would count
    // as true if used directly.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->data()),
                            signature->size(), reinterpret_cast<const unsigned char*>(text.data()),
                            text.size()) == 1;
}

}  // namespace

std::string hubUpdateSignedText(const Release& release) {
    // Field order, the newlines and the decimal size are all part of what is signed; changing one
    // of them makes existing signatures fail. The newline after each field keeps neighbouring
    // values from running together.
    return "korvel-hub-update-v1\n" + release.version + "\n" + release.channel + "\n" + release.sha256 + "\n" +
           std::to_string(release.bytes) + "\n";
}

void verifyHubUpdateSignature(const Release& release, std::string_view publicKeyHex) {
    if (!signatureHolds(release, publicKeyHex)) throw std::runtime_error("Hub update signature is not trusted");
}

std::string_view builtInHubUpdateKey() { return KORVEL_HUB_UPDATE_KEY; }

}  // namespace hub
