/*
 * Appends CP949 text as UTF-8 lines to a file this object owns, and drops them while none is open.
 */
#include "GuiTrace.h"

#include "Platform/Files.h"
#include "Platform/Text.h"

namespace gui {

GuiTrace::~GuiTrace() {
    if (m_pFile) std::fclose(m_pFile);
}

bool GuiTrace::Open(const std::string& path) {
    // A reopen closes the previous file even when the new one then fails to open.
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = Platform::OpenFile(path, "ab");
    return m_pFile != nullptr;
}

void GuiTrace::Line(const std::string& lineCp949) {
    if (!m_pFile) return;
    std::string line = Platform::Cp949ToUtf8(lineCp949);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), m_pFile);
    std::fflush(m_pFile);
}

}  // namespace gui
