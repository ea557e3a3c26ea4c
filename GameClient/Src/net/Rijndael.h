// The message cipher: AES (Rijndael with 16-byte blocks) with keys of 128, 192 or 256 bits, each
// block on its own. Table-driven, with the processor's AES instructions used where it has them (two
// blocks to an instruction where it has them wide).
#pragma once
#include <cstddef>
#include "Platform/WinTypes.h"

class CRijndael {
public:
    // PATH_HARDWARE: a block to an AES instruction; PATH_WIDE: two (VAES). PATH_AUTO takes the widest
    // the processor has.
    enum Path { PATH_AUTO, PATH_TABLE, PATH_HARDWARE, PATH_WIDE };

    CRijndael();
    virtual ~CRijndael() = default;

    // keyBits 128, 192 or 256; anything else is refused (0) and leaves the key as it was.
    virtual BOOL SetKey(const BYTE* key, int keyBits);
    virtual void EncryptBlock(const BYTE in[16], BYTE out[16]);
    virtual void DecryptBlock(const BYTE in[16], BYTE out[16]);
    virtual const char* GetName() const { return "rijndael"; }

    // Whole runs of blocks; in and out may be the same place.
    void EncryptBlocks(const BYTE* in, BYTE* out, size_t blocks);
    void DecryptBlocks(const BYTE* in, BYTE* out, size_t blocks);

    // Tests and benchmarks choose the path; PATH_HARDWARE and PATH_WIDE are refused (0) without their
    // instructions.
    BOOL SelectPath(Path path);
    bool UsesHardware() const { return m_path != PATH_TABLE; }
    Path GetPath() const { return m_path; }
    static bool HasAesInstructions();
    static bool HasWideAesInstructions();

private:
    int m_nKeyWords;  // keyBits / 32
    int m_nRounds;    // 10, 12 or 14
    Path m_path;  // never PATH_AUTO
    // Round keys as big-endian words, (rounds + 1) x 4 each; the decryption keys are in reverse
    // order with the inverse mix-column transform applied to the inner rounds.
    alignas(16) DWORD m_dwEncKey[60];
    alignas(16) DWORD m_dwDecKey[60];
    // The same keys in byte order, as the AES instructions take them.
    alignas(16) BYTE m_btEncKey[240];
    alignas(16) BYTE m_btDecKey[240];
};

// The one cipher object of the client, keyed with g_btPacketKey on first use.
extern CRijndael g_Rijndael;
// The key shared with the login and game servers (an installation setting).
extern const BYTE g_btPacketKey[16];

// ceil(length / 16) blocks, each on its own, from in to out; returns length rounded up to 16.
unsigned DecryptPacket(const BYTE* in, BYTE* out, unsigned length);
unsigned EncryptPacket(const BYTE* in, BYTE* out, unsigned length);
