// Launch parameters exchanged with a game portal through the clipboard: key=value texts kept as one
// binary block under the private format "OrvikGameParameterFormat". Block: u32 entry count, then per
// entry a u16 length and that many bytes without terminator, little-endian.
#pragma once
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/WinTypes.h"

constexpr const char* GAME_PARAMETER_FORMAT = "OrvikGameParameterFormat";
constexpr size_t GAME_PARAMETER_MAX_ENTRY = 0xFFFF;  // an entry's length must fit its u16

class CGameParameter {
public:
    CGameParameter();
    ~CGameParameter();
    CGameParameter(const CGameParameter&) = delete;
    CGameParameter& operator=(const CGameParameter&) = delete;

    // Replaces the first entry of that key by key=value at the end; 0 when the entry would be too long.
    BOOL Set(const char* key, const char* value);
    // Appends the text as it is; 0 when it is too long.
    BOOL Add(const char* text);
    // The value of the first entry of that key (letter case ignored) into buffer: size bytes zeroed, then
    // at most size bytes copied (a value that fills the buffer leaves no terminator). Reads the clipboard
    // when there is no list yet. 0 when the clipboard cannot be opened or there is no such entry.
    BOOL Get(const char* key, char* buffer, int size);
    // Puts the list on the clipboard when it changed.
    BOOL Publish();
    // Empties the clipboard's block and forgets the list.
    BOOL Clear();

    // How much of a block could be read: all of it; the good entries before the first that is damaged
    // (or before bytes that follow the last); nothing, when even its count is missing.
    enum class BlockRead { WHOLE, CUT, REFUSED };
    // The block of a list, and the list of a block.
    static std::string BuildBlock(const std::list<std::string>& entries);
    static BlockRead ReadBlock(std::string_view block, std::list<std::string>* entries);

private:
    std::list<std::string>& List();

    std::string m_strFormat;  // the clipboard format's name
    BOOL m_bChanged = 0;
    std::unique_ptr<std::list<std::string>> m_pList;
};
