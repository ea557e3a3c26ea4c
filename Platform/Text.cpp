#include "Platform/Text.h"

#include <iconv.h>

#include <cerrno>

#include "Platform/Internal.h"

namespace Platform {
namespace {

// One converter per direction and thread: iconv descriptors are not shareable between threads.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts everything; an input unit that cannot be converted is skipped (skipLength gives its
    // length from its first byte) and replaced by `replacement` unless that is 0.
    std::string Run(std::string_view in, size_t (*skipLength)(std::string_view), char replacement) {
        std::string out;
        if (m_cd == reinterpret_cast<iconv_t>(-1)) return out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.reserve(in.size() * 2);
        char buffer[256];
        const char* src = in.data();
        size_t srcLeft = in.size();
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t r = iconv(m_cd, const_cast<char**>(&src), &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (r != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (cut short at the end): skip the unit that does not convert.
            size_t skip = skipLength(std::string_view(src, srcLeft));
            if (skip > srcLeft) skip = srcLeft;
            src += skip;
            srcLeft -= skip;
            if (replacement) out.push_back(replacement);
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

size_t SkipOneByte(std::string_view) { return 1; }

// The length of the UTF-8 sequence that starts the text, so one unmappable character gives one '?'.
size_t Utf8SequenceLength(std::string_view s) {
    auto c = static_cast<unsigned char>(s[0]);
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
    if (n > s.size()) return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
    return n;
}

Converter& ToUtf8() {
    thread_local Converter converter("UTF-8", "CP949");
    return converter;
}

Converter& ToCp949() {
    thread_local Converter converter("CP949", "UTF-8");
    return converter;
}

}  // namespace

std::string Cp949ToUtf8(std::string_view cp949) { return ToUtf8().Run(cp949, SkipOneByte, '?'); }

std::string Utf8ToCp949(std::string_view utf8) { return ToCp949().Run(utf8, Utf8SequenceLength, '?'); }

bool IsCp949LeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

namespace Internal {
std::string Utf8ToCp949Dropping(std::string_view utf8) { return ToCp949().Run(utf8, Utf8SequenceLength, 0); }
}  // namespace Internal

}  // namespace Platform
