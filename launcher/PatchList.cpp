/*
 * Cuts the text into tokens at white space, then checks them as 64-bit integers before building
 * any entry. The output is cleared first, so a failure leaves it empty, and an empty text is Ok
 * with no entries.
 */
#include "launcher/PatchList.h"
#include <charconv>
#include <cstdint>

namespace {

// Version tokens longer than this are cut, as the list's reader keeps at most 127 characters.
constexpr size_t kMaxToken = 127;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// std::from_chars takes no leading '+', so one is stepped over. Comparing last with end refuses
// tokens such as "12a".
bool ParseInteger(const std::string& token, int64_t* value) {
    const char* p = token.data();
    const char* end = p + token.size();
    if (p != end && *p == '+') ++p;
    if (p == end) return false;
    auto [last, ec] = std::from_chars(p, end, *value);
    return ec == std::errc() && last == end;
}

}  // namespace

PatchListResult ParsePatchList(const std::string& text, std::vector<CPatchEntry>* entries) {
    entries->clear();
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !IsSpace(text[i])) ++i;
        if (i > start) tokens.push_back(text.substr(start, i - start));
    }
    std::vector<int64_t> values(tokens.size());
    int64_t total = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (!ParseInteger(tokens[k], &values[k])) return PatchListResult::NotIntegers;
        if (k % 2 == 0) continue;
        // Comparing with what is left below INT64_MAX tests the sum without overflowing it.
        // Versions, at even positions, may be negative.
        if (values[k] < 0 || values[k] > INT64_MAX - total) return PatchListResult::NotIntegers;
        total += values[k];
    }
    if (tokens.size() % 2 != 0) return PatchListResult::Unmatched;
    for (size_t k = 0; k < tokens.size(); k += 2)
        entries->push_back({tokens[k].substr(0, kMaxToken), values[k], values[k + 1]});
    return PatchListResult::Ok;
}
