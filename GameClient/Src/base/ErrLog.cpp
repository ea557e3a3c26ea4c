/*
 * Appends time-stamped lines to a text log and shows the start-up message boxes. Both log writers
 * pass their arguments to one template, which holds the lock while it takes the time, formats the
 * text, lets the writer's lambda build the line and appends it to the file. Log text and box text
 * are cut by the same routine, so that a cut does not split a two-byte CP949 character. The boxes
 * go straight to the platform and do not take the log's lock.
 */
#include "base/ErrLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "base/Global.h"
#include "Platform/Display.h"
#include "Platform/Files.h"
#include "Platform/Text.h"

namespace {

constexpr char ERRLOG_FILE[] = "errlog.txt";
constexpr char ERROR_CAPTION[] = "Error message";
constexpr char WARNING_CAPTION[] = "Warning message";
// "%s\n프로그램을 강제 종료 합니다.\n자세한 사항은 Tavik 홈페이지에 문의하여 주시길 바랍니다."
constexpr char ERROR_BOX_TAIL[] =
    "\n\xc7\xc1\xb7\xce\xb1\xd7\xb7\xa5\xc0\xbb \xb0\xad\xc1\xa6 \xc1\xbe\xb7\xe1 \xc7\xd5\xb4\xcf\xb4\xd9."
    "\n\xc0\xda\xbc\xbc\xc7\xd1 \xbb\xe7\xc7\xd7\xc0\xba Tavik \xc8\xa8\xc6\xe4\xc0\xcc\xc1\xf6\xbf\xa1 "
    "\xb9\xae\xc0\xc7\xc7\xcf\xbf\xa9 \xc1\xd6\xbd\xc3\xb1\xe6 \xb9\xd9\xb6\xf8\xb4\xcf\xb4\xd9.";
// "%s\n프로그램이 실행 도중 비정상 종료 될수 있습니다.\n자세한 사항은 ..."
constexpr char WARNING_BOX_TAIL[] =
    "\n\xc7\xc1\xb7\xce\xb1\xd7\xb7\xa5\xc0\xcc \xbd\xc7\xc7\xe0 \xb5\xb5\xc1\xdf \xba\xf1\xc1\xa4\xbb\xf3 "
    "\xc1\xbe\xb7\xe1 \xb5\xc9\xbc\xf6 \xc0\xd6\xbd\xc0\xb4\xcf\xb4\xd9."
    "\n\xc0\xda\xbc\xbc\xc7\xd1 \xbb\xe7\xc7\xd7\xc0\xba Tavik \xc8\xa8\xc6\xe4\xc0\xcc\xc1\xf6\xbf\xa1 "
    "\xb9\xae\xc0\xc7\xc7\xcf\xbf\xa9 \xc1\xd6\xbd\xc3\xb1\xe6 \xb9\xd9\xb6\xf8\xb4\xcf\xb4\xd9.";

Platform::LocalTime (*s_pfnClock)() = nullptr;
// Lines of other threads (the model loader) must not interleave.
std::mutex s_mutex;

Platform::LocalTime Now() { return s_pfnClock ? s_pfnClock() : Platform::GetLocalTime(); }

std::string FormatTime(const Platform::LocalTime& t) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%d/%02d/%02d %02d:%02d:%02d]", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return stamp;
}

// The line's prefix, the text cut to what is left of the line's room, and the line end.
std::string Finish(std::string line, std::string_view text) {
    line += ' ';
    const size_t room = ErrLog::TEXT_SIZE - 1;  // NUL
    // The 1 kept back is for the line end. A 21-byte stamp and the space make 22, so 1023 - 22 - 1
    // = 1000 bytes of text remain; a prefix that already fills the room leaves 0, where the
    // unsigned subtraction would wrap.
    const size_t left = line.size() + 1 < room ? room - line.size() - 1 : 0;
    line.append(text.substr(0, ErrLog::Cp949Prefix(text, left)));
    line += '\n';
    return line;
}

// The text formatted and cut to its 1024 bytes on a character boundary.
std::string FormatText(const char* format, va_list args) {
    va_list again;
    // The measuring call uses up args, so the second call needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format ? format : "", args);
    std::string text;
    // A null format was measured as "" and gives 0, so it never reaches the second call; a
    // formatting error gives a negative count and also ends in an empty text.
    if (n > 0) {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(ErrLog::Cp949Prefix(std::string_view(text.data(), n), ErrLog::TEXT_SIZE - 1));
    }
    va_end(again);
    return text;
}

void AppendLine(const std::string& line) {
    // Opened and closed for each line, so the line has left the stdio buffer even if the program
    // dies right after. When the file cannot be opened the line is dropped.
    FILE* file = Platform::OpenFile(ERRLOG_FILE, "a");
    if (!file) return;
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

void ShowBox(const std::string& text, const char* caption) {
    Platform::MessageBox(g_hWnd, text.c_str(), caption, MB_OK);
}

std::string BoxText(const char* message, const char* tail) {
    std::string text = message ? message : "";
    text += tail;
    // The cut falls on the end: a long message pushes out the tail, and a null one leaves the tail
    // alone.
    return text.substr(0, ErrLog::Cp949Prefix(text, ErrLog::BOX_SIZE - 1));
}

}  // namespace

namespace ErrLog {

size_t Cp949Prefix(std::string_view text, size_t room) {
    if (text.size() <= room) return text.size();
    size_t end = 0;
    // Walks from the start because a trail byte can look like a lead byte, so the bytes at the cut
    // alone cannot tell. With "a" and a two-byte character in room 2, end stops at 1, since 1 + 2
    // > 2.
    while (end < text.size()) {
        const size_t width = Platform::IsCp949LeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
        if (end + width > room) break;
        end += width;
    }
    return end;
}

std::string SourceName(const char* file) {
    std::string name = file ? file : "";
    // A compiler cache may hand the compiler a path relative to the build folder.
    while (name.rfind("../", 0) == 0 || name.rfind("./", 0) == 0) name.erase(0, name.find('/') + 1);
    for (char& c : name)
        if (c == '/') c = '\\';
    const size_t dot = name.rfind('.');
    const size_t separator = name.rfind('\\');
    // A dot in a folder name is no extension: "lib.v2/main" keeps its dot and becomes
    // "lib.v2\main".
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) name.erase(dot);
    return name;
}

std::string AssertLine(const Platform::LocalTime& time, const char* file, int line, std::string_view text) {
    return Finish("[" + SourceName(file) + "/" + std::to_string(line) + "]" + FormatTime(time), text);
}

std::string ErrLine(const Platform::LocalTime& time, std::string_view text) { return Finish(FormatTime(time), text); }

std::string ErrorBoxText(const char* message) { return BoxText(message, ERROR_BOX_TAIL); }
std::string WarningBoxText(const char* message) { return BoxText(message, WARNING_BOX_TAIL); }

void SetClock(Platform::LocalTime (*clock)()) { s_pfnClock = clock; }

}  // namespace ErrLog

namespace {
// One line of either writer, under the log's lock: the time, the formatted text, then the line made of both.
template <class MakeLine>
void AppendFormatted(const char* format, va_list args, MakeLine makeLine) {
    // The time is taken under the lock too, so the stamps are read in the order the lines are
    // written. The mutex is not recursive: nothing called from here may write to the log.
    std::lock_guard lock(s_mutex);
    const Platform::LocalTime time = Now();
    AppendLine(makeLine(time, FormatText(format, args)));
}
}  // namespace

void WriteAssertLog(const char* file, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatted(format, args, [&](const Platform::LocalTime& time, const std::string& text) {
        return ErrLog::AssertLine(time, file, line, text);
    });
    va_end(args);
}

void WriteErrLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatted(format, args,
                    [](const Platform::LocalTime& time, const std::string& text) { return ErrLog::ErrLine(time, text); });
    va_end(args);
}

void ShowErrorBox(const char* message) { ShowBox(ErrLog::ErrorBoxText(message), ERROR_CAPTION); }

void ShowWarningBox(const char* message) { ShowBox(ErrLog::WarningBoxText(message), WARNING_CAPTION); }
