// The GUI's trace for tests that run the real program: one UTF-8 line per visible change, appended
// to the file that VD_GUI_TRACE names and flushed at once.
#pragma once
#include <cstdio>
#include <string>

namespace gui {

class GuiTrace {
public:
    GuiTrace() = default;
    ~GuiTrace();
    GuiTrace(const GuiTrace&) = delete;
    GuiTrace& operator=(const GuiTrace&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const { return m_pFile != nullptr; }
    // lineCp949 is converted to UTF-8; it must hold no line break (escape it first).
    void Line(const std::string& lineCp949);

private:
    FILE* m_pFile = nullptr;
};

}  // namespace gui
