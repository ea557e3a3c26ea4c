/*
 * Holds launch parameters as a list of texts and exchanges the whole list with the clipboard as
 * one block. A lookup fills the list from the clipboard only while there is none; setting or
 * adding an entry works on the list in memory and marks it changed. Publishing writes a changed
 * list back, at the latest in the destructor. If an entry is set before the first lookup, that
 * makes the list, and lookups then search it without reading the clipboard.
 */
#include "base/GameParameter.h"

#include <cstring>
#include <strings.h>

#include "Platform/Clipboard.h"
#include "base/ErrLog.h"

namespace {

// The entry starts with the key (letter case ignored) followed by "=".
bool HasKey(const std::string& entry, const char* key) {
    const size_t length = std::strlen(key);
    // The size test makes entry[length] a valid character, and the "=" test keeps key "ab" from
    // matching "abc=1".
    return entry.size() > length && strncasecmp(entry.c_str(), key, length) == 0 && entry[length] == '=';
}

DWORD ReadLe(std::string_view block, size_t at, size_t width) {
    DWORD value = 0;
    // The cast to unsigned char stops bytes from 0x80 up from sign-extending into the higher bits.
    // Bytes 34 12 (hex) read as 0x1234. The caller checks that the bytes exist.
    for (size_t i = 0; i < width; ++i) value |= static_cast<DWORD>(static_cast<unsigned char>(block[at + i])) << (8 * i);
    return value;
}

void WriteLe(std::string* block, DWORD value, size_t width) {
    for (size_t i = 0; i < width; ++i) block->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

CGameParameter::CGameParameter() : m_strFormat(GAME_PARAMETER_FORMAT) {}

CGameParameter::~CGameParameter() { Publish(); }

// Only a null pointer makes Get read the clipboard; an empty list counts as already read.
std::list<std::string>& CGameParameter::List() {
    if (!m_pList) m_pList = std::make_unique<std::list<std::string>>();
    return *m_pList;
}

BOOL CGameParameter::Set(const char* key, const char* value) {
    std::string entry = std::string(key) + "=" + value;
    // The limit covers the key and the "=" too: key "id" leaves 65535 - 3 = 65532 bytes for the
    // value.
    if (entry.size() > GAME_PARAMETER_MAX_ENTRY) {
        WriteErrLog("launch parameter %s refused: %zu bytes", key, entry.size());
        return 0;
    }
    std::list<std::string>& list = List();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (HasKey(*it, key)) {
            list.erase(it);
            break;
        }
    }
    list.push_back(std::move(entry));
    m_bChanged = 1;
    return 1;
}

BOOL CGameParameter::Add(const char* text) {
    const size_t length = std::strlen(text);
    if (length > GAME_PARAMETER_MAX_ENTRY) {
        WriteErrLog("launch parameter refused: %zu bytes", length);
        return 0;
    }
    // A text without "=" is kept and published, but Get can never match it.
    List().emplace_back(text, length);
    m_bChanged = 1;
    return 1;
}

BOOL CGameParameter::Get(const char* key, char* buffer, int size) {
    if (!m_pList) {
        std::string block;
        bool present = false;
        if (!Platform::GetClipboardBlock(m_strFormat.c_str(), &block, &present)) return 0;
        std::list<std::string>& list = List();
        // A missing block gives an empty list, so the clipboard is not read again until Clear. A
        // clipboard that cannot be opened returned above without a list, so the next Get tries
        // again.
        const BlockRead read = present ? ReadBlock(block, &list) : BlockRead::WHOLE;
        if (read == BlockRead::REFUSED)
            WriteErrLog("launch parameters refused: the clipboard block of %zu bytes is not in the format",
                        block.size());
        else if (read == BlockRead::CUT)
            WriteErrLog("launch parameters: the clipboard block of %zu bytes is damaged after %zu good entries",
                        block.size(), list.size());
    }
    for (const std::string& entry : *m_pList) {
        if (!HasKey(entry, key)) continue;
        // Without room for a value the call only tells that the key is present, and buffer is not
        // touched.
        if (size <= 0) return 1;
        std::memset(buffer, 0, static_cast<size_t>(size));
        const std::string_view value = std::string_view(entry).substr(std::strlen(key) + 1);
        std::memcpy(buffer, value.data(), std::min(value.size(), static_cast<size_t>(size)));
        return 1;
    }
    return 0;
}

BOOL CGameParameter::Publish() {
    if (!m_bChanged || !m_pList) return 1;
    // On failure the changed mark stays, so a later Publish tries again.
    if (!Platform::PutClipboardBlock(m_strFormat.c_str(), BuildBlock(*m_pList))) return 0;
    m_bChanged = 0;
    return 1;
}

BOOL CGameParameter::Clear() {
    // The clipboard goes first: if that fails, the list and its mark stay as they were.
    if (!Platform::PutClipboardBlock(m_strFormat.c_str(), std::string())) return 0;
    m_bChanged = 0;
    m_pList.reset();
    return 1;
}

std::string CGameParameter::BuildBlock(const std::list<std::string>& entries) {
    std::string block;
    // The list {"a=1"} gives 4 count bytes, 2 length bytes and 3 text bytes: 01 00 00 00 03 00 and
    // then a=1.
    WriteLe(&block, static_cast<DWORD>(entries.size()), 4);
    for (const std::string& entry : entries) {
        WriteLe(&block, static_cast<DWORD>(entry.size()), 2);
        block += entry;
    }
    return block;
}

CGameParameter::BlockRead CGameParameter::ReadBlock(std::string_view block, std::list<std::string>* entries) {
    entries->clear();
    if (block.empty()) return BlockRead::WHOLE;  // the empty block Clear leaves
    if (block.size() < 4) return BlockRead::REFUSED;
    const DWORD count = ReadLe(block, 0, 4);
    size_t at = 4;
    // Any process may write the block: every length is checked against what is left, and reading stops at
    // the first entry that does not fit.
    for (DWORD i = 0; i < count; ++i) {
        // at never passes the block's end, so these subtractions cannot wrap. A huge count costs
        // nothing by itself, since the loop ends where the bytes do.
        if (block.size() - at < 2) return BlockRead::CUT;
        const size_t length = ReadLe(block, at, 2);
        if (block.size() - at - 2 < length) return BlockRead::CUT;
        std::string entry(block.substr(at + 2, length));
        // An entry is a NUL-terminated text: a NUL inside would cut it.
        if (entry.find('\0') != std::string::npos) return BlockRead::CUT;
        entries->push_back(std::move(entry));
        at += 2 + length;
    }
    return at == block.size() ? BlockRead::WHOLE : BlockRead::CUT;
}
