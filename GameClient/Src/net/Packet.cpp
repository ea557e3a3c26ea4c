/*
 * Builds and reads one message in a fixed buffer whose first word holds the size. Writers append
 * at that size and raise it; readers copy from m_nReadPos and move it on. Begin has to run before
 * the first write, and TakeFrame or TakeMessage before the first read, since they set the size
 * that bounds the access. Failed checks are logged and do not throw: a write without room is
 * dropped whole, and a read past the end yields zeros.
 */
#include "net/Packet.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "base/ErrLog.h"
#include "net/Rijndael.h"

static_assert(std::endian::native == std::endian::little, "fields are copied as little-endian values");

// Logs the check's text (the assertion line of the failed check) when it is false.
#define PACKET_CHECK(condition, text) \
    do {                              \
        if (!(condition)) WriteAssertLog(LOG_SOURCE, __LINE__, "%s", text); \
    } while (0)

namespace {
// Reads that run far past the message keep advancing without overflowing the position.
constexpr int kReadPosLimit = INT_MAX / 2;

// Adds in 64 bits, then caps at 1073741823; a capped position lies far behind the buffer, so later
// reads still give zeros.
int Advance(int pos, long long length) {
    long long next = static_cast<long long>(pos) + length;
    return next > kReadPosLimit ? kReadPosLimit : static_cast<int>(next);
}

bool InBuffer(long long pos) { return pos >= 0 && pos < BUFFER_SIZE; }
}  // namespace

// A fresh packet is all zeros with size 0, so Begin or a Take call must set the size before fields
// are written or read.
Packet::Packet() : m_btBuffer{}, m_pwSize(reinterpret_cast<WORD*>(m_btBuffer)), m_nReadPos(4) {}

// m_pwSize must point into this object's own buffer; a memberwise copy would leave it pointing at
// the other packet's size. The two list flags start false and are not copied.
Packet::Packet(const Packet& other) : m_pwSize(reinterpret_cast<WORD*>(m_btBuffer)), m_nReadPos(other.m_nReadPos) {
    std::memcpy(m_btBuffer, other.m_btBuffer, BUFFER_SIZE);
}

Packet& Packet::operator=(const Packet& other) {
    if (this != &other) {
        // The size travels in the first two bytes, and m_pwSize already points at them here, so it
        // needs no change.
        std::memcpy(m_btBuffer, other.m_btBuffer, BUFFER_SIZE);
        m_nReadPos = other.m_nReadPos;
    }
    return *this;
}

// Size 4 covers the size word and the type, so the first field lands at byte 4. The read position
// is left as it was.
Packet& Packet::Begin(WORD type) {
    *m_pwSize = 4;
    std::memcpy(m_btBuffer + 2, &type, sizeof type);
    return *this;
}

// Appends at the current size. After Begin, a double word goes to bytes 4 to 7 and the size
// becomes 8; at size 40958 it would need 40962 bytes and is dropped.
Packet& Packet::Write(const void* data, int length, const char* roomCheck) {
    PACKET_CHECK(*m_pwSize >= 4, "*m_pwSize >= 4");
    const int size = *m_pwSize;
    if (size + length > BUFFER_SIZE) {
        // Dropped whole, so the size never claims bytes the buffer does not hold.
        WriteAssertLog(LOG_SOURCE, __LINE__, "%s", roomCheck);
        return *this;
    }
    std::memcpy(m_btBuffer + size, data, static_cast<size_t>(length));
    *m_pwSize = static_cast<WORD>(size + length);
    return *this;
}

Packet& Packet::WriteByte(BYTE value) { return Write(&value, 1, "*m_pwSize + sizeof( BYTE ) <= BUFFER_SIZE"); }
Packet& Packet::WriteWord(WORD value) { return Write(&value, 2, "*m_pwSize + sizeof( WORD ) <= BUFFER_SIZE"); }
Packet& Packet::WriteDword(DWORD value) { return Write(&value, 4, "*m_pwSize + sizeof( DWORD ) <= BUFFER_SIZE"); }

// The room for count and text is checked together, so a count never stands without its text. An
// empty text still writes its two count bytes.
Packet& Packet::WriteString(const char* text) {
    PACKET_CHECK(text, "pszText");
    if (!text) text = "";
    const size_t nLen = std::strlen(text);
    PACKET_CHECK(*m_pwSize >= 4, "*m_pwSize >= 4");
    const size_t size = *m_pwSize;
    if (size + sizeof(WORD) + nLen > static_cast<size_t>(BUFFER_SIZE)) {
        WriteAssertLog(LOG_SOURCE, __LINE__, "%s", "*m_pwSize + sizeof( WORD ) + nLen <= BUFFER_SIZE");
        return *this;
    }
    // The room check keeps nLen below 40960, so it fits a WORD.
    const WORD count = static_cast<WORD>(nLen);
    std::memcpy(m_btBuffer + size, &count, sizeof count);
    std::memcpy(m_btBuffer + size + sizeof count, text, nLen);
    *m_pwSize = static_cast<WORD>(size + sizeof count + nLen);
    return *this;
}

Packet& Packet::WriteString(const std::string& text) { return WriteString(text.c_str()); }

WORD Packet::GetOpcode() const {
    PACKET_CHECK(*m_pwSize >= 4, "*m_pwSize >= 4");
    WORD type;
    std::memcpy(&type, m_btBuffer + 2, sizeof type);
    return type;
}

// The checks only log, so the caller has to bring a size in range.
Packet& Packet::SetSize(int nSize) {
    PACKET_CHECK(nSize >= 4, "nSize >= 4");
    PACKET_CHECK(nSize <= BUFFER_SIZE, "nSize <= BUFFER_SIZE");
    *m_pwSize = static_cast<WORD>(nSize);
    return *this;
}

// pFrame must hold nSize bytes, and nSize must be a valid frame size, which ReceiveFrames checks
// first. The frame's size is set before deciphering and then replaced by the deciphered length
// plus the size word: 16 bytes of plain message give size 18.
void Packet::TakeFrame(const BYTE* pFrame, int nSize) {
    SetSize(nSize);
    const unsigned length = DecryptPacket(pFrame + 2, m_btBuffer + 2, static_cast<unsigned>(nSize - 2));
    SetSize(static_cast<int>(length + 2));
    m_nReadPos = 4;
}

void Packet::TakeMessage(const BYTE* pBody, int nLength) {
    // A negative length counts as 0 and one above 40958 is cut to that. A 10-byte body gives size
    // 12; an empty one gives size 2, which SetSize logs.
    const int taken = std::clamp(nLength, 0, BUFFER_SIZE - 2);
    if (taken > 0) std::memcpy(m_btBuffer + 2, pBody, static_cast<size_t>(taken));
    SetSize(taken + 2);
    m_nReadPos = 4;
}

// The size word is cleared too, so the packet needs Begin or a Take call before it is used again.
void Packet::Wipe() {
    ClearSecret(m_btBuffer, sizeof m_btBuffer);
    m_nReadPos = 4;
}

void ClearSecret(void* pData, size_t nSize) {
    // Volatile stores, so that clearing a buffer about to go out of use is not optimised away.
    volatile unsigned char* p = static_cast<volatile unsigned char*>(pData);
    for (size_t i = 0; i < nSize; ++i) p[i] = 0;
}

// The second test guards the array even if the size word claims more than the buffer holds.
BYTE Packet::At(long long pos) const {
    return pos < *m_pwSize && InBuffer(pos) ? m_btBuffer[pos] : 0;
}

// Only reports; At supplies the zeros. Inside ReadList the mark makes the list drop the cut entry
// and log one line, instead of one for each field.
void Packet::CheckFits(long long end, const char* sizeCheck) {
    if (end <= *m_pwSize) return;
    if (m_bInEntry)
        m_bEntryCut = true;
    else
        WriteAssertLog(LOG_SOURCE, __LINE__, "%s", sizeCheck);
}

// Goes byte by byte through At, so a field across the message's end keeps its real bytes. With
// size 10 and position 8, a double word takes bytes 8 and 9, then two zeros, and the position
// becomes 12.
void Packet::Read(void* value, int length, const char* sizeCheck, const char* bufferCheck) {
    PACKET_CHECK(m_nReadPos >= 4, "m_nReadPos >= 4");
    const long long pos = m_nReadPos;
    CheckFits(pos + length, sizeCheck);
    PACKET_CHECK(pos + length <= BUFFER_SIZE, bufferCheck);
    BYTE* out = static_cast<BYTE*>(value);
    for (int i = 0; i < length; ++i) out[i] = At(pos + i);
    m_nReadPos = Advance(m_nReadPos, length);
}

void Packet::LogListEnd(const char* szList, long long llTaken, long long llCount) {
    WriteErrLog("%s ends after %lld of %lld entries", szList, llTaken, llCount);
}

Packet& Packet::ReadByte(BYTE& value) {
    Read(&value, 1, "m_nReadPos + sizeof( BYTE ) <= *m_pwSize", "m_nReadPos + sizeof( BYTE ) <= BUFFER_SIZE");
    return *this;
}

Packet& Packet::ReadWord(WORD& value) {
    Read(&value, 2, "m_nReadPos + sizeof( WORD ) <= *m_pwSize", "m_nReadPos + sizeof( WORD ) <= BUFFER_SIZE");
    return *this;
}

Packet& Packet::ReadDword(DWORD& value) {
    Read(&value, 4, "m_nReadPos + sizeof( DWORD ) <= *m_pwSize", "m_nReadPos + sizeof( DWORD ) <= BUFFER_SIZE");
    return *this;
}

// iLen comes from the message and may exceed both the room and the bytes present. With iLen 10 and
// room 4, three bytes and a terminator are stored and the position still moves on by 10, so the
// next field is read from its right place.
Packet& Packet::ReadString(char* destination, size_t room) {
    WORD iLen = 0;
    ReadWord(iLen);
    const long long pos = m_nReadPos;
    CheckFits(pos + iLen, "m_nReadPos + iLen <= *m_pwSize");
    PACKET_CHECK(pos + iLen <= BUFFER_SIZE, "m_nReadPos + iLen <= BUFFER_SIZE");
    PACKET_CHECK(destination && room > 0, "pszDest && nRoom > 0");
    if (destination && room > 0) {
        // Bytes past the message read as 0, which ends the text there.
        size_t n = 0;
        while (n < iLen && n + 1 < room && At(pos + static_cast<long long>(n)) != 0) {
            destination[n] = static_cast<char>(At(pos + static_cast<long long>(n)));
            ++n;
        }
        destination[n] = '\0';
        // Stopping short of iLen in front of a nonzero byte means that the room ran out; a stop at
        // a zero byte is not logged.
        PACKET_CHECK(n == iLen || At(pos + static_cast<long long>(n)) == 0, "iLen < nRoom");
    }
    m_nReadPos = Advance(m_nReadPos, iLen);
    return *this;
}

Packet& Packet::ReadString(std::string& value) {
    // The array's size sets the limit of 255 bytes, and ReadString terminates it, so the
    // assignment below stays inside it.
    char text[256];
    ReadString(text, sizeof text);
    value = text;
    return *this;
}
