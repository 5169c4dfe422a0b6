/*
 * Computes SHA-256 through OpenSSL's EVP interface, behind an opaque context that owns one
 * EVP_MD_CTX. A hash goes from create through any number of updates to one finish, and destroy
 * releases it whatever those calls returned.
 */
#include "platform/digest.h"

#include <openssl/evp.h>

#include <new>

namespace korvel::platform {

struct Sha256Context {
    EVP_MD_CTX* evp;
};

Sha256Context* sha256Create() noexcept {
    EVP_MD_CTX* evp = EVP_MD_CTX_new();
    if (evp == nullptr) return nullptr;
    if (EVP_DigestInit_ex(evp, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(evp);
        return nullptr;
    }
    auto* context = new (std::nothrow) Sha256Context{evp};
    // Nothing owns evp when this allocation fails, so it is freed here and the caller gets null.
    if (context == nullptr) EVP_MD_CTX_free(evp);
    return context;
}

bool sha256Update(Sha256Context* context, const void* data, std::size_t size) noexcept {
    return EVP_DigestUpdate(context->evp, data, size) == 1;
}

bool sha256Finish(Sha256Context* context, Sha256Digest& digest) noexcept {
    unsigned int length = 0;
    return EVP_DigestFinal_ex(context->evp, digest.data(), &length) == 1 && length == digest.size();
}

void sha256Destroy(Sha256Context* context) noexcept {
    if (context == nullptr) return;
    EVP_MD_CTX_free(context->evp);
    delete context;
}

}  // namespace korvel::platform
