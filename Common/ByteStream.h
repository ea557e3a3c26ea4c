// Little-endian fields of the data files: a writer that appends them and a reader that never reads past
// its bytes (each read is false, and takes nothing, when too few are left).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class ByteWriter {
public:
    void U8(uint8_t v) { m_out.push_back(static_cast<char>(v)); }
    void U16(uint16_t v) { U8(v & 0xFF); U8(v >> 8); }
    void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
    void F32(float v) { uint32_t u; std::memcpy(&u, &v, 4); U32(u); }
    void Bytes(const void* p, size_t n) { m_out.append(static_cast<const char*>(p), n); }
    std::string& Out() { return m_out; }

private:
    std::string m_out;
};

class ByteReader {
public:
    explicit ByteReader(std::string_view in) : m_in(in) {}
    ByteReader(const char* data, size_t size) : m_in(data, size) {}
    bool U8(uint8_t* v) {
        const char* p;
        if (!Take(1, &p)) return false;
        *v = static_cast<uint8_t>(*p);
        return true;
    }
    bool U16(uint16_t* v) {
        uint8_t lo, hi;
        if (!U8(&lo) || !U8(&hi)) return false;
        *v = static_cast<uint16_t>(lo | (hi << 8));
        return true;
    }
    bool U32(uint32_t* v) {
        uint16_t lo, hi;
        if (!U16(&lo) || !U16(&hi)) return false;
        *v = lo | (static_cast<uint32_t>(hi) << 16);
        return true;
    }
    bool F32(float* v) {
        uint32_t u;
        if (!U32(&u)) return false;
        std::memcpy(v, &u, 4);
        return true;
    }
    bool Bytes(size_t n, std::string* out) {
        const char* p;
        if (!Take(n, &p)) return false;
        out->assign(p, n);
        return true;
    }
    // Points *p at the next n bytes and passes them; false when fewer are left.
    bool Take(size_t n, const char** p) {
        if (n > Left()) return false;
        *p = m_in.data() + m_pos;
        m_pos += n;
        return true;
    }
    size_t Left() const { return m_in.size() - m_pos; }
    bool AtEnd() const { return m_pos == m_in.size(); }

private:
    std::string_view m_in;
    size_t m_pos = 0;
};
