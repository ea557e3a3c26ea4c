// The error log "errlog.txt" (in the current folder, the program folder) and the start-up message boxes.
// Assertions never stop the program: they only append a line.
#pragma once

// "[file/line][YYYY/MM/DD hh:mm:ss] text\n"; file is __FILE__, logged below the source root without its
// extension and with backslashes ("GameClient\Src\WinMain").
void WriteAssertLog(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
// "[YYYY/MM/DD hh:mm:ss] text\n".
void WriteErrLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Logs the expression's own text when it is false, and goes on. A message assertion is written
// LOG_ASSERT(!"message") and logs !"message".
#define LOG_ASSERT(expression)                                      \
    do {                                                            \
        if (!(expression)) WriteAssertLog(__FILE__, __LINE__, "%s", #expression); \
    } while (0)

// System boxes (CP949 texts) owned by g_hWnd once the window exists; they return when OK is pressed.
void ShowErrorBox(const char* message);    // caption "Error message": the program will be closed
void ShowWarningBox(const char* message);  // caption "Warning message": the program may end abnormally
