// "Item/ItemInfo.dat" through the "ItemInfoMgr" package's own load. Input: one control byte, then the
// file; with bit 0 of the control byte set the header's checksum is made to match the records, so that
// the record reader sees the fuzzer's own bytes.
#include <cstring>
#include <string>
#include <vector>

#include "Common/Component.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Packages/ItemInfoMgr/ItemCatalogue.h"
#include "fuzz/FuzzFolder.h"

extern "C" const ComponentPackage* VD_GetComponentPackage();

namespace {

const char FILE_NAME[] = "Item/ItemInfo.dat";

ItemInfoMgr* Catalogue() {
    static ItemInfoMgr* s_pCatalogue = [] {
        AddComponent(VD_GetComponentPackage()->components);
        return MakeComponentAs<ItemInfoMgr>("ItemInfoMgr");
    }();
    return s_pCatalogue;
}

// A loaded record's strings end inside their fields and its ids agree.
bool Intact(const ItemInfo& info, const ItemData& data, WORD id) {
    return info.m_wID == id && data.m_wID == id && std::memchr(info.m_szName, 0, sizeof info.m_szName) &&
           std::memchr(info.m_szMaleModel, 0, sizeof info.m_szMaleModel) &&
           std::memchr(info.m_szFemaleModel, 0, sizeof info.m_szFemaleModel) &&
           std::memchr(data.m_szName, 0, sizeof data.m_szName);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFolder::Enter(argc, argv, "vd-fuzz-items");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) && bytes.size() >= ItemCatalogue::HEADER_SIZE) {
        const uint32_t crc = ItemCatalogue::Crc32(bytes.data() + ItemCatalogue::HEADER_SIZE,
                                                  bytes.size() - ItemCatalogue::HEADER_SIZE);
        for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<char>(crc >> (8 * i));
    }
    FuzzFolder::Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), FILE_NAME);
    ItemInfoMgr* catalogue = Catalogue();
    if (!catalogue) __builtin_trap();
    const int loaded = catalogue->Load(FILE_NAME);
    // What the catalogue took is exactly what the file's reader reads, record for record.
    std::vector<ItemCatalogue::Entry> entries;
    const bool read = ItemCatalogue::Read(bytes, &entries, nullptr);
    if (loaded != (read ? 1 : 0) || catalogue->GetItemCount() != static_cast<int>(entries.size())) __builtin_trap();
    for (const ItemCatalogue::Entry& e : entries) {
        const WORD id = e.info.m_wID;
        const ItemInfo* info = catalogue->GetItemInfo(id);
        const ItemData* record = catalogue->GetItemData(id);
        if (!info || !record || !Intact(*info, *record, id)) __builtin_trap();
        const ItemSkillData* skill = info->GetSkillData();
        if ((skill != nullptr) != e.hasSkill) __builtin_trap();
        if (skill && !std::memchr(skill->m_szName, 0, sizeof skill->m_szName)) __builtin_trap();
        catalogue->SetKind(id & 1);
        if (!catalogue->GetModelName(id)) __builtin_trap();
    }
    return 0;
}
