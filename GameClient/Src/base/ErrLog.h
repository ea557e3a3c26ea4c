// The error log "errlog.txt" (in the current folder, the program folder) and the start-up message boxes.
// Assertions never stop the program: they only append a line.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "Platform/System.h"

// "[file/line][YYYY/MM/DD hh:mm:ss] text\n"; file is __FILE__, logged below the source root without its
// extension and with backslashes ("GameClient\Src\frame\WinMain").
void WriteAssertLog(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
// "[YYYY/MM/DD hh:mm:ss] text\n".
void WriteErrLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The source file an assertion line names: the file itself, unless it carries part of a class whose
// source file is another one. Such a file names that one once, below its includes:
//     #undef LOG_SOURCE
//     #define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"
#ifndef LOG_SOURCE
#define LOG_SOURCE __FILE__
#endif

// The source and line an assertion line names, for code that several classes share and that logs as
// the class that calls it.
struct LogPlace {
    const char* szFile;
    int nLine;
};
#define LOG_PLACE (LogPlace{LOG_SOURCE, __LINE__})

// Logs the expression's own text when it is false, and goes on. A message assertion is written
// LOG_ASSERT(!"message") and logs !"message".
#define LOG_ASSERT(expression)                                      \
    do {                                                            \
        if (!(expression)) WriteAssertLog(LOG_SOURCE, __LINE__, "%s", #expression); \
    } while (0)

// A message assertion whose message is a CP949 text spelled with escaped bytes: the stringised
// expression would keep the escapes, so the message's bytes are logged as !"message".
#define LOG_ASSERT_MSG(message) WriteAssertLog(LOG_SOURCE, __LINE__, "!\"%s\"", message)

// System boxes (CP949 texts) owned by g_hWnd once the window exists; they return when OK is pressed.
void ShowErrorBox(const char* message);    // caption "Error message": the program will be closed
void ShowWarningBox(const char* message);  // caption "Warning message": the program may end abnormally

// The pieces of the log and the boxes, for tests.
namespace ErrLog {
constexpr size_t TEXT_SIZE = 1024;  // room of the formatted text and of the whole line, NUL included
constexpr size_t BOX_SIZE = 256;    // room of a box's text, NUL included

// The longest prefix of text of at most room bytes that ends on a CP949 character boundary.
size_t Cp949Prefix(std::string_view text, size_t room);
// "GameClient/Src/frame/WinMain.cpp" -> "GameClient\Src\frame\WinMain".
std::string SourceName(const char* file);
// Whole lines, "\n" included, cut to fit TEXT_SIZE.
std::string AssertLine(const Platform::LocalTime& time, const char* file, int line, std::string_view text);
std::string ErrLine(const Platform::LocalTime& time, std::string_view text);
// A box text: the message, then the box's two lines, cut to fit BOX_SIZE.
std::string ErrorBoxText(const char* message);
std::string WarningBoxText(const char* message);
// Replaces the clock of the log lines (null: the local time).
void SetClock(Platform::LocalTime (*clock)());
}  // namespace ErrLog
