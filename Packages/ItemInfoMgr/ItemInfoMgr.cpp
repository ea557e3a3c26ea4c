// The item catalogue: the records of "Item/ItemInfo.dat", one shared instance.
#include "Common/Interface/ItemInfoMgr.h"
#include "Common/PackageLog.h"
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include "Packages/ItemInfoMgr/ItemCatalogue.h"
#include "Platform/Files.h"

namespace {

const char ITEM_CATALOGUE_FILE[] = "Item/ItemInfo.dat";

// The records of one item; the info's skill pointer points into the same object.
struct ItemRecord {
    ItemInfo info;
    ItemData data;
    ItemSkillData skill;
};

class CItemInfoMgr;
// The live catalogue or null: the constructor sets it and the destructor clears it, so
// CreateItemInfoMgr can hand out the same object again.
CItemInfoMgr* s_pInstance = nullptr;

class CItemInfoMgr : public ItemInfoMgr {
public:
    CItemInfoMgr() {
        _ComponentReference(this);
        s_pInstance = this;
    }
    ~CItemInfoMgr() override {
        if (s_pInstance == this) s_pInstance = nullptr;
    }

    int Init() override { return Load(ITEM_CATALOGUE_FILE); }

    int Load(const char* file) override {
        // Emptied before anything can fail, so a failed load leaves no items. Pointers from the
        // getters end here, whether or not the load succeeds.
        m_mapItem.clear();
        std::string bytes;
        if (!file || !Platform::ReadWholeFile(file, &bytes)) return 0;
        std::vector<ItemCatalogue::Entry> entries;
        std::string error;
        if (!ItemCatalogue::Read(bytes, &entries, &error)) {
            WritePackageLog("ItemInfoMgr: %s: %s", file, error.c_str());
            return 0;
        }
        for (const ItemCatalogue::Entry& e : entries) {
            auto record = std::make_unique<ItemRecord>();
            record->info = e.info;
            record->data = e.data;
            record->skill = e.skill;
            // Points at the record's own copy of the skill, since entries is gone when Load
            // returns. Moving the unique_ptr into the map leaves the record's address unchanged.
            const ItemSkillData* skill = e.hasSkill ? &record->skill : nullptr;
            // The pointer is copied as bytes because the member may be unaligned in the packed
            // ItemInfo.
            std::memcpy(reinterpret_cast<BYTE*>(&record->info) + offsetof(ItemInfo, m_pSkillData), &skill,
                        sizeof skill);
            m_mapItem[e.info.m_wID] = std::move(record);
        }
        return 1;
    }

    const ItemInfo* GetItemInfo(WORD id) override {
        const ItemRecord* r = Find(id);
        return r ? &r->info : nullptr;
    }

    const ItemData* GetItemData(DWORD id) override {
        // Checked before narrowing: 0x10005 would otherwise become 5 and find another item.
        if (id > 0xFFFF) return nullptr;
        const ItemRecord* r = Find(static_cast<WORD>(id));
        return r ? &r->data : nullptr;
    }

    void SetKind(BYTE kind) override { m_btKind = kind; }
    BYTE GetKind() override { return m_btKind; }

    const char* GetModelName(WORD id) override {
        const ItemRecord* r = Find(id);
        if (!r) return nullptr;
        // Kind 0 picks the male model, any other value the female one.
        return m_btKind == 0 ? r->info.m_szMaleModel : r->info.m_szFemaleModel;
    }

    int GetItemCount() override { return static_cast<int>(m_mapItem.size()); }

private:
    const ItemRecord* Find(WORD id) const {
        auto it = m_mapItem.find(id);
        return it == m_mapItem.end() ? nullptr : it->second.get();
    }

    // Records are held by pointer so that a rehash doesn't move them, which keeps m_pSkillData and
    // the getters' results valid until the next Load or destruction.
    std::unordered_map<WORD, std::unique_ptr<ItemRecord>> m_mapItem;
    BYTE m_btKind = 0;
};

// Made again while it lives, the catalogue is the same instance with one more reference.
IComponent* CreateItemInfoMgr() {
    if (s_pInstance) {
        _ComponentReference(s_pInstance);
        return s_pInstance;
    }
    return new (std::nothrow) CItemInfoMgr;
}

// References that callers never gave back must not keep the catalogue past its package.
void UnloadItemInfoMgr() {
    // Deletes the instance whatever its reference count. The destructor clears s_pInstance, and
    // deleting null does nothing when no catalogue is alive.
    delete s_pInstance;
}

const ComponentInfo s_aComponents[] = {
    {"ItemInfoMgr", CreateItemInfoMgr},
    {nullptr, nullptr},
};

}  // namespace

VD_DEFINE_PACKAGE(s_aComponents, UnloadItemInfoMgr)
