// AES in ECB mode without padding through OpenSSL: the test servers' cipher, an independent peer of
// the client's own.
#pragma once
#include <cstddef>
#include <cstdint>

namespace testserver {

// keyBits 128, 192 or 256; length a multiple of 16. False on any OpenSSL failure.
bool OpenSslEcb(bool encrypt, const uint8_t* key, int keyBits, const uint8_t* in, uint8_t* out, size_t length);

// A cipher context kept for many calls (benchmarks).
class OpenSslEcbContext {
public:
    OpenSslEcbContext(bool encrypt, const uint8_t* key, int keyBits);
    ~OpenSslEcbContext();
    OpenSslEcbContext(const OpenSslEcbContext&) = delete;
    OpenSslEcbContext& operator=(const OpenSslEcbContext&) = delete;
    bool Run(const uint8_t* in, uint8_t* out, size_t length);
    bool Ok() const { return m_pContext != nullptr; }

private:
    void* m_pContext;
};

}  // namespace testserver
