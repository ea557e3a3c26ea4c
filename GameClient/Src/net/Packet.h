// One message buffer, for requests built here and for messages deciphered from a server:
// bytes 0-1 the total size, bytes 2-3 the type, fields from byte 4, little-endian.
// Every access checks its bounds and logs a failed check; no access ever passes the buffer's end.
#pragma once
#include <cstddef>
#include <string>
#include "Platform/WinTypes.h"

constexpr int BUFFER_SIZE = 40960;

class Packet {
public:
    Packet();
    Packet(const Packet& other);
    Packet& operator=(const Packet& other);

    // type := type, size := 4.
    Packet& Begin(WORD type);
    Packet& WriteByte(BYTE value);
    Packet& WriteWord(WORD value);
    Packet& WriteDword(DWORD value);
    // WORD count of the bytes before the text's first zero byte, then those bytes. Null writes "".
    Packet& WriteString(const char* text);
    Packet& WriteString(const std::string& text);

    WORD GetOpcode() const;
    Packet& SetSize(int nSize);
    int GetSize() const { return *m_pwSize; }
    // The bytes as built, for sending.
    const BYTE* GetBuffer() const { return m_btBuffer; }

    // One frame from a server (WORD size nSize, then nSize - 2 enciphered bytes), deciphered behind the
    // size word: the size becomes the deciphered length + 2 and reading starts at 4.
    void TakeFrame(const BYTE* pFrame, int nSize);
    // A message in the clear, its type and fields (nLength bytes) behind the size word, as a frame
    // leaves it once deciphered; bytes beyond the buffer are not taken.
    void TakeMessage(const BYTE* pBody, int nLength);

    int GetReadPos() const { return m_nReadPos; }
    // Bytes of the message behind the read position; 0 once it has reached the message's end.
    int Remaining() const { return m_nReadPos < *m_pwSize ? *m_pwSize - m_nReadPos : 0; }
    bool AtEnd() const { return Remaining() == 0; }

    // Overwrites the whole buffer, for a request that held a password or the hand-over strings.
    void Wipe();

    // Reads past the message's size log and give 0 there, never bytes of an earlier message that the
    // buffer still holds. The read position always advances by the field's full length.
    Packet& ReadByte(BYTE& value);
    Packet& ReadWord(WORD& value);
    Packet& ReadDword(DWORD& value);
    // Copies at most room - 1 bytes and a terminator, cut at the first zero byte (a cut for room is
    // logged); the read position moves past the whole string.
    Packet& ReadString(char* destination, size_t room);
    template <size_t N>
    Packet& ReadString(char (&destination)[N]) { return ReadString(destination, N); }
    // At most 255 bytes, cut at the first zero byte.
    Packet& ReadString(std::string& value);

    // A list of llCount entries, each read by read (packet, entry) and then handed to take (entry), in
    // message order. The count is the server's: the list stops at the first entry that does not fit
    // whole before the message's end, the cipher's padding included, so that entries of zeros sent last
    // are kept; a count past the entries sent yields at most the padding's zero entries. A list that
    // stops short writes one line naming szList. Returns the entries taken.
    template <class Entry, class Take>
    long long ReadList(long long llCount, const char* szList, void (*read)(Packet&, Entry&), Take&& take) {
        long long n = 0;
        for (; n < llCount && !AtEnd(); ++n) {
            Entry entry{};
            m_bInEntry = true;
            m_bEntryCut = false;
            read(*this, entry);
            m_bInEntry = false;
            if (m_bEntryCut) break;
            take(entry);
        }
        if (n < llCount) LogListEnd(szList, n, llCount);
        return n;
    }

private:
    Packet& Write(const void* data, int length, const char* roomCheck);
    void Read(void* value, int length, const char* sizeCheck, const char* bufferCheck);
    // A read that passes the message's end: logged, or inside a list entry only marked.
    void CheckFits(long long end, const char* sizeCheck);
    // The byte at pos, 0 past the message and past the buffer.
    BYTE At(long long pos) const;
    static void LogListEnd(const char* szList, long long llTaken, long long llCount);

    alignas(4) BYTE m_btBuffer[BUFFER_SIZE];
    WORD* m_pwSize;
    int m_nReadPos;
    bool m_bInEntry = false;
    bool m_bEntryCut = false;
};

// Overwrites bytes that held a secret, so that no copy stays behind once they are used.
void ClearSecret(void* pData, size_t nSize);
