/*
 * Keeps the text lines of recorded calls, filters them as they are added and answers questions
 * about them afterwards. Add consults the ignored names and the opted-in queries, so a filter
 * affects only the calls that come after it. Readers take the same mutex as writers and hand back
 * copies or numbers, never references into the log. The shared log and the table of pointer names
 * are function-local statics, the table with a mutex of its own.
 */
#include "support/CallLog.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace support {

namespace {

// The operation by its full name or, for a prefixed one, its plain name.
bool Named(const std::set<std::string>& names, const std::string& operation) {
    // The last dot ends the prefix: "music.Play" matches an entry "music.Play" or "Play", but a
    // plain "Play" does not match the entry "music.Play".
    const size_t dot = operation.rfind('.');
    return names.count(operation) || (dot != std::string::npos && names.count(operation.substr(dot + 1)));
}

}  // namespace

bool CallLog::IsQuery(const std::string& operation) {
    const size_t dot = operation.rfind('.');
    const std::string name = dot == std::string::npos ? operation : operation.substr(dot + 1);
    for (const char* verb : {"Find", "Get", "Is"}) {
        const size_t length = std::strlen(verb);
        // A capital must follow the verb, so "GetId" is a query while "Get" and "Getaway" are not.
        // The cast matters because isupper is undefined for negative char values.
        if (name.compare(0, length, verb) == 0 && name.size() > length &&
            std::isupper(static_cast<unsigned char>(name[length])))
            return true;
    }
    return false;
}

void CallLog::Add(const std::string& operation, const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Tested before the queries, so an operation both ignored and opted in is left out.
    if (Named(m_ignored, operation)) return;
    if (!m_bEveryQuery && IsQuery(operation) && !Named(m_queries, operation)) return;
    m_lines.push_back(line);
}

std::vector<std::string> CallLog::Lines() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

void CallLog::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

void CallLog::Ignore(std::initializer_list<std::string> operations) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ignored.insert(operations.begin(), operations.end());
}

void CallLog::RecordQueries(std::initializer_list<std::string> operations) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queries.insert(operations.begin(), operations.end());
}

void CallLog::RecordEveryQuery() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bEveryQuery = true;
}

void CallLog::RecordDefault() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the filters are reset; the lines stay until Clear.
    m_ignored.clear();
    m_queries.clear();
    m_bEveryQuery = false;
}

int CallLog::Count(const std::string& line) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(std::count(m_lines.begin(), m_lines.end(), line));
}

int CallLog::Index(const std::string& line) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = std::find(m_lines.begin(), m_lines.end(), line);
    return found == m_lines.end() ? -1 : static_cast<int>(found - m_lines.begin());
}

std::vector<std::string> CallLog::Starting(const std::string& text) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> lines;
    for (const std::string& line : m_lines)
        if (line.compare(0, text.size(), text) == 0) lines.push_back(line);
    return lines;
}

std::vector<std::string> CallLog::Since(size_t mark) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A mark beyond the end, possible after a Clear, is cut to the size and gives an empty result
    // instead of an invalid iterator.
    return std::vector<std::string>(m_lines.begin() + static_cast<std::ptrdiff_t>(std::min(mark, m_lines.size())),
                                    m_lines.end());
}

size_t CallLog::Size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines.size();
}

::testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    auto next = lines.begin();
    for (const std::string& line : expected) {
        next = std::find(next, lines.end(), line);
        if (next == lines.end()) {
            ::testing::AssertionResult failure = ::testing::AssertionFailure();
            failure << "\"" << line << "\" is not there in its order; the lines:";
            for (const std::string& each : lines) failure << "\n  " << each;
            return failure;
        }
        // Stepping past the match keeps one line from serving two expected ones: "A" expected
        // twice needs two such lines.
        ++next;
    }
    return ::testing::AssertionSuccess();
}

CallLog& Calls() {
    static CallLog log;
    return log;
}

namespace {

// Keyed by address alone, so a name stays after its object is gone, until ForgetPointer is called.
struct PointerNames {
    std::mutex mutex;
    std::map<const void*, std::string> names;
};
PointerNames& Names() {
    static PointerNames names;
    return names;
}

}  // namespace

void NamePointer(const void* pointer, const std::string& name) {
    PointerNames& names = Names();
    std::lock_guard lock(names.mutex);
    names.names[pointer] = name;
}

void ForgetPointer(const void* pointer) {
    PointerNames& names = Names();
    std::lock_guard lock(names.mutex);
    names.names.erase(pointer);
}

std::string PointerName(const void* pointer) {
    PointerNames& names = Names();
    std::lock_guard lock(names.mutex);
    const auto found = names.names.find(pointer);
    return found == names.names.end() ? std::string() : found->second;
}

std::string NumberText(double value) {
    char text[32];
    // %g keeps six significant digits and drops trailing zeros, so 200.0 becomes "200".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace support
