#include "data/Sword.h"

#include <charconv>
#include <cstdio>

#include "Common/Component.h"
#include "base/ErrLog.h"
#include "Platform/Files.h"

CSwordTrace* g_pSwordTrace = nullptr;

namespace {

// "Trace Data 파일이 없습니다."
constexpr char NO_TRACE_FILE[] = "Trace Data \xc6\xc4\xc0\xcf\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9.";
// "sscanf 오류"
constexpr char SCAN_ERROR[] = "sscanf \xbf\xc0\xb7\xf9";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One line of at most maxChars characters, its line break included; the rest of a longer line is dropped.
// False at the end of the file when nothing was read.
bool ReadLine(FILE* file, size_t maxChars, std::string* line, bool* cut) {
    line->clear();
    *cut = false;
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (line->size() < maxChars) {
            line->push_back(static_cast<char>(c));
        } else {
            *cut = true;
        }
        if (c == '\n') break;
    }
    return !line->empty() || *cut;
}

// The values of "%s %s %f %f %f %f %f %f" in the C locale, as far as the line gives them; names longer
// than their room are cut. The outputs keep what they held for every value the line does not give.
class TraceScanner {
public:
    explicit TraceScanner(const std::string& line) : m_line(line) {}

    bool Word(std::string* out) {
        SkipBlanks();
        const size_t start = m_pos;
        while (m_pos < m_line.size() && !IsBlank(m_line[m_pos])) ++m_pos;
        if (m_pos == start) return false;
        const size_t nNameLength = m_pos - start;
        LOG_ASSERT(nNameLength <= TraceFile::MAX_NAME);
        out->assign(m_line, start, nNameLength <= TraceFile::MAX_NAME ? nNameLength : TraceFile::MAX_NAME);
        return true;
    }

    bool Number(float* out) {
        SkipBlanks();
        const char* first = m_line.data() + m_pos;
        const char* last = m_line.data() + m_line.size();
        const char* digits = first;
        if (digits < last && *digits == '+') ++digits;
        if (digits < last && *digits == '-' && first != digits) return false;  // "+-"
        float value = 0.0f;
        auto [end, error] = std::from_chars(digits, last, value);
        if (error != std::errc() && error != std::errc::result_out_of_range) return false;
        *out = value;
        m_pos = static_cast<size_t>(end - m_line.data());
        return true;
    }

private:
    void SkipBlanks() {
        while (m_pos < m_line.size() && IsBlank(m_line[m_pos])) ++m_pos;
    }

    const std::string& m_line;
    size_t m_pos = 0;
};

}  // namespace

CSwordTrace::~CSwordTrace() {
    for (auto& [name, info] : m_mapTrace) delete info;
    m_mapTrace.clear();
}

int CSwordTrace::Load(const char* path) {
    FILE* file = Platform::OpenFile(path ? path : "", "r");
    if (!file) {
        LOG_ASSERT_MSG(NO_TRACE_FILE);
        return 0;
    }
    // Shared by all lines: a line that gives fewer values keeps the previous line's for the rest.
    std::string strModel, strTexture;
    float afValue[6] = {};
    std::string line;
    bool bCut = false;
    while (ReadLine(file, TraceFile::MAX_LINE, &line, &bCut)) {
        LOG_ASSERT(!bCut);
        TraceScanner scan(line);
        int nValues = 0;
        if (scan.Word(&strModel) && ++nValues && scan.Word(&strTexture) && ++nValues)
            for (float& v : afValue) {
                if (!scan.Number(&v)) break;
                ++nValues;
            }
        if (nValues < TraceFile::VALUES) LOG_ASSERT_MSG(SCAN_ERROR);
        if (strModel.empty() || m_mapTrace.count(strModel)) continue;  // the first line of a name wins
        auto* info = new TraceInfo;
        info->strModel = strModel;
        info->strTexture = strTexture;
        info->vPointA = Vector3(afValue[0], afValue[1], afValue[2]);
        info->vPointB = Vector3(afValue[3], afValue[4], afValue[5]);
        m_mapTrace.emplace(strModel, info);
    }
    std::fclose(file);
    return 1;
}

TraceInfo* CSwordTrace::Find(const char* weaponModelName) {
    auto itor = m_mapTrace.find(weaponModelName ? weaponModelName : "");
    if (itor == m_mapTrace.end()) return nullptr;
    LOG_ASSERT(itor->second);
    return itor->second;
}
