/*
 * Runs AES-ECB over whole blocks through an OpenSSL context that is set up once with key and
 * direction; the one-shot function builds such a context for a single call.
 */
#include "OpenSslAes.h"

#include <openssl/evp.h>

namespace testserver {
namespace {
const EVP_CIPHER* EcbCipher(int keyBits) {
    switch (keyBits) {
        case 128: return EVP_aes_128_ecb();
        case 192: return EVP_aes_192_ecb();
        case 256: return EVP_aes_256_ecb();
        default: return nullptr;
    }
}
}  // namespace

OpenSslEcbContext::OpenSslEcbContext(bool encrypt, const uint8_t* key, int keyBits) : m_pContext(nullptr) {
    const EVP_CIPHER* cipher = EcbCipher(keyBits);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Padding must be off: with it on, decryption holds back the last block and Run's length check
    // would fail.
    if (!cipher || !ctx || EVP_CipherInit_ex(ctx, cipher, nullptr, key, nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx, 0) != 1) {
        // Freeing null does nothing, so this covers each way to fail; m_pContext stays null and
        // Run then returns false.
        EVP_CIPHER_CTX_free(ctx);
        return;
    }
    m_pContext = ctx;
}

OpenSslEcbContext::~OpenSslEcbContext() { EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(m_pContext)); }

bool OpenSslEcbContext::Run(const uint8_t* in, uint8_t* out, size_t length) {
    if (!m_pContext || length % 16 != 0) return false;
    int written = 0;
    return EVP_CipherUpdate(static_cast<EVP_CIPHER_CTX*>(m_pContext), out, &written, in, static_cast<int>(length)) == 1 &&
           static_cast<size_t>(written) == length;
}

bool OpenSslEcb(bool encrypt, const uint8_t* key, int keyBits, const uint8_t* in, uint8_t* out, size_t length) {
    OpenSslEcbContext context(encrypt, key, keyBits);
    return context.Run(in, out, length);
}

}  // namespace testserver
