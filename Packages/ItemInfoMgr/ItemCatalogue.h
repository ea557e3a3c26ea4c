// The item catalogue file "Item/ItemInfo.dat", shared by the catalogue and its maker.
// Layout (little-endian): "VDIC", u16 version, u16 header size (16), u32 record count, u32 CRC-32 of the
// records; then the records, each field in turn, strings as a u16 length and that many bytes.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "Common/ByteStream.h"
#include "Common/Interface/ItemInfoMgr.h"

namespace ItemCatalogue {

constexpr char MAGIC[4] = {'V', 'D', 'I', 'C'};
constexpr uint16_t VERSION = 1;
constexpr uint16_t HEADER_SIZE = 16;
constexpr uint32_t MAX_RECORDS = 65535;

// One item as the file holds it. info.m_pSkillData is not stored: hasSkill says whether skill is.
struct Entry {
    ItemInfo info{};
    ItemData data{};
    bool hasSkill = false;
    ItemSkillData skill{};
};

inline uint32_t Crc32(const void* data, size_t size) {
    static const auto table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

namespace detail {

// The catalogue's strings: a u16 length, then that many bytes.
class Writer : public ByteWriter {
public:
    // A fixed field's text up to its terminator (the field always holds one).
    void Str(const char* field, size_t room) {
        size_t n = strnlen(field, room - 1);
        U16(static_cast<uint16_t>(n));
        Bytes(field, n);
    }
};

class Reader : public ByteReader {
public:
    using ByteReader::ByteReader;
    // A string that must fit its field with the terminator; the field is zero-filled first.
    bool Str(char* field, size_t room) {
        uint16_t n;
        const char* text;
        if (!U16(&n) || n >= room || !Take(n, &text)) return false;
        std::memset(field, 0, room);
        std::memcpy(field, text, n);
        return std::memchr(field, 0, n) == nullptr;  // no terminator inside the text
    }
};

inline void WriteEntry(Writer& w, const Entry& e) {
    const ItemInfo& i = e.info;
    const ItemData& d = e.data;
    w.U16(i.m_wID);
    w.Str(i.m_szName, sizeof i.m_szName);
    w.Str(i.m_szSkillName, sizeof i.m_szSkillName);
    w.U8(i.m_btWeaponType);
    w.U8(i.m_btClass);
    w.U16(i.m_wLevel);
    w.U32(i.m_dwPrice);
    w.Str(i.m_szPicture, sizeof i.m_szPicture);
    w.Str(i.m_szMaleModel, sizeof i.m_szMaleModel);
    w.U8(i.m_btMaleColour);
    w.Str(i.m_szFemaleModel, sizeof i.m_szFemaleModel);
    w.U8(i.m_btFemaleColour);
    w.U16(i.m_wEquipPosition);
    w.Str(d.m_szName, sizeof d.m_szName);
    w.U16(d.m_wLevel);
    w.U16(d.m_wWeight);
    w.U16(d.m_wDurability);
    w.U16(d.m_wKind);
    w.U32(d.m_dwPrice);
    w.U16(d.m_wAttackMin);
    w.U16(d.m_wAttackMax);
    w.U16(d.m_wDefense);
    w.U16(d.m_wRange);
    w.U32(d.m_dwFlags);
    w.U8(e.hasSkill ? 1 : 0);
    if (!e.hasSkill) return;
    const ItemSkillData& s = e.skill;
    w.Str(s.m_szName, sizeof s.m_szName);
    w.U16(s.m_wSkillID);
    w.U16(s.m_wMana);
    w.U32(s.m_dwCastTime);
    w.U32(s.m_dwCoolTime);
    w.F32(s.m_fRange);
    w.U32(s.m_dwDuration);
    w.U16(s.m_wValue);
    w.U8(s.m_btTarget);
    w.U8(s.m_btLevel);
}

inline bool ReadEntry(Reader& r, Entry* e) {
    ItemInfo& i = e->info;
    ItemData& d = e->data;
    uint8_t hasSkill = 0;
    // Packed members are read through locals.
    uint16_t id, level, position;
    uint32_t price;
    bool ok = r.U16(&id) && r.Str(i.m_szName, sizeof i.m_szName) &&
              r.Str(i.m_szSkillName, sizeof i.m_szSkillName) && r.U8(&i.m_btWeaponType) && r.U8(&i.m_btClass) &&
              r.U16(&level) && r.U32(&price) && r.Str(i.m_szPicture, sizeof i.m_szPicture) &&
              r.Str(i.m_szMaleModel, sizeof i.m_szMaleModel) && r.U8(&i.m_btMaleColour) &&
              r.Str(i.m_szFemaleModel, sizeof i.m_szFemaleModel) && r.U8(&i.m_btFemaleColour) &&
              r.U16(&position) && r.Str(d.m_szName, sizeof d.m_szName) && r.U16(&d.m_wLevel) &&
              r.U16(&d.m_wWeight) && r.U16(&d.m_wDurability) && r.U16(&d.m_wKind) && r.U32(&d.m_dwPrice) &&
              r.U16(&d.m_wAttackMin) && r.U16(&d.m_wAttackMax) && r.U16(&d.m_wDefense) && r.U16(&d.m_wRange) &&
              r.U32(&d.m_dwFlags) && r.U8(&hasSkill) && hasSkill <= 1;
    if (!ok) return false;
    i.m_wID = id;
    i.m_wLevel = level;
    i.m_dwPrice = price;
    i.m_wEquipPosition = position;
    d.m_wID = id;
    e->hasSkill = hasSkill == 1;
    if (!e->hasSkill) return true;
    ItemSkillData& s = e->skill;
    return r.Str(s.m_szName, sizeof s.m_szName) && r.U16(&s.m_wSkillID) && r.U16(&s.m_wMana) &&
           r.U32(&s.m_dwCastTime) && r.U32(&s.m_dwCoolTime) && r.F32(&s.m_fRange) && r.U32(&s.m_dwDuration) &&
           r.U16(&s.m_wValue) && r.U8(&s.m_btTarget) && r.U8(&s.m_btLevel);
}

}  // namespace detail

// The file's bytes for these entries (ids must be distinct).
inline std::string Write(const std::vector<Entry>& entries) {
    detail::Writer body;
    for (const Entry& e : entries) detail::WriteEntry(body, e);
    const std::string& records = body.Out();
    detail::Writer head;
    for (char c : MAGIC) head.U8(static_cast<uint8_t>(c));
    head.U16(VERSION);
    head.U16(HEADER_SIZE);
    head.U32(static_cast<uint32_t>(entries.size()));
    head.U32(Crc32(records.data(), records.size()));
    return head.Out() + records;
}

// Parses a whole file; false (and an explanation) when it is not a complete, intact catalogue of this
// version, holds more than MAX_RECORDS records, repeats an id or has bytes after its last record.
inline bool Read(const std::string& bytes, std::vector<Entry>* entries, std::string* error) {
    entries->clear();
    auto fail = [&](const char* why) {
        entries->clear();
        if (error) *error = why;
        return false;
    };
    if (bytes.size() < HEADER_SIZE || std::memcmp(bytes.data(), MAGIC, 4) != 0) return fail("not an item catalogue");
    detail::Reader head(bytes.data() + 4, HEADER_SIZE - 4);
    uint16_t version = 0, headerSize = 0;
    uint32_t count = 0, crc = 0;
    head.U16(&version);
    head.U16(&headerSize);
    head.U32(&count);
    head.U32(&crc);
    if (version != VERSION) return fail("unknown catalogue version");
    if (headerSize != HEADER_SIZE) return fail("bad header size");
    if (count > MAX_RECORDS) return fail("too many records");
    const char* records = bytes.data() + HEADER_SIZE;
    size_t size = bytes.size() - HEADER_SIZE;
    if (Crc32(records, size) != crc) return fail("checksum mismatch");
    detail::Reader r(records, size);
    std::vector<bool> seen(65536, false);
    entries->reserve(std::min<size_t>(count, size / 32));  // a record takes more than 32 bytes
    for (uint32_t n = 0; n < count; ++n) {
        Entry e;
        if (!detail::ReadEntry(r, &e)) return fail("truncated or malformed record");
        if (seen[e.info.m_wID]) return fail("repeated item id");
        seen[e.info.m_wID] = true;
        entries->push_back(e);
    }
    if (r.Left() != 0) return fail("bytes after the last record");
    return true;
}

}  // namespace ItemCatalogue
