// A small item catalogue with the items the GUI names a character's part models from: three faces
// (digits 1 to 3), hairs whose names take the face digit, the four bare parts, the creation's other
// shirts and trousers, a jacket, and a cloak whose name is longer than a cell holds.
// ScopedLookCatalogue registers it as "ItemInfoMgr" (the shared instance) while it lives.
#pragma once
#include <cstdio>
#include <cstring>
#include <map>

#include "Common/Component.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "support/Stubs.h"

class LookCatalogue : public StubItemInfoMgr {
public:
    LookCatalogue() {
        _ComponentReference(this);
        Add(10001, "ma_fc_a001_1.mod", "fe_fc_a001_1.mod", 0);
        Add(10002, "ma_fc_a002_1.mod", "fe_fc_a002_1.mod", 0);
        Add(10003, "ma_fc_a003_1.mod", "fe_fc_a003_1.mod", 0);
        Add(10011, "ma_hr_a001_1.mod", "fe_hr_a001_1.mod", 1);
        Add(10012, "mb_hr_a001_1.mod", "fb_hr_a001_1.mod", 1);  // a 'b' name: the digit 7 before the end
        Add(10013, "ma_hr_a003_1.mod", "fe_hr_a003_1.mod", 1);
        Add(10121, "ma_up_a001_1.mod", "fe_up_a001_1.mod", 0);
        Add(10122, "ma_up_a002_1.mod", "fe_up_a002_1.mod", 0);
        Add(10131, "ma_lo_a001_1.mod", "fe_lo_a001_1.mod", 0);
        Add(10132, "ma_lo_a002_1.mod", "fe_lo_a002_1.mod", 0);
        Add(10091, "ma_hd_a000_1.mod", "fe_hd_a000_1.mod", 0);
        Add(10092, "ma_up_a000_1.mod", "fe_up_a000_1.mod", 0);
        Add(10093, "ma_lo_a000_1.mod", "fe_lo_a000_1.mod", 0);
        Add(10094, "ma_ft_a000_1.mod", "fe_ft_a000_1.mod", 0);
        Add(2001, "ma_up_b001_1.mod", "fe_up_b001_1.mod", 0);
        Add(3001, "ma_up_c001_1.mod", "fe_up_c001_1.mod", 0);
        std::snprintf(m_items[3001].m_szName, sizeof m_items[3001].m_szName, "%s", kLongName);
    }

    static constexpr char kLongName[] = "Cloak of the Northern Winter Kings";

    const ItemInfo* GetItemInfo(WORD id) override {
        auto it = m_items.find(id);
        return it == m_items.end() ? nullptr : &it->second;
    }
    int GetItemCount() override { return static_cast<int>(m_items.size()); }

private:
    void Add(WORD id, const char* male, const char* female, BYTE colour) {
        ItemInfo info;
        std::memset(&info, 0, sizeof info);
        info.m_wID = id;
        std::snprintf(info.m_szMaleModel, sizeof info.m_szMaleModel, "%s", male);
        std::snprintf(info.m_szFemaleModel, sizeof info.m_szFemaleModel, "%s", female);
        info.m_btMaleColour = info.m_btFemaleColour = colour;
        m_items[id] = info;
    }
    std::map<WORD, ItemInfo> m_items;
};

class ScopedLookCatalogue {
public:
    ScopedLookCatalogue() {
        s_pCurrent = m_pCatalogue;
        AddComponent(kKinds);
    }
    ~ScopedLookCatalogue() {
        RemoveComponent(kKinds);
        s_pCurrent = nullptr;
        m_pCatalogue->Release();
    }
    ScopedLookCatalogue(const ScopedLookCatalogue&) = delete;
    ScopedLookCatalogue& operator=(const ScopedLookCatalogue&) = delete;

private:
    static IComponent* Make() {
        if (s_pCurrent) _ComponentReference(s_pCurrent);
        return s_pCurrent;
    }

    LookCatalogue* m_pCatalogue = new LookCatalogue;  // one reference, given back at the end
    static inline LookCatalogue* s_pCurrent = nullptr;
    static inline const ComponentInfo kKinds[] = {{"ItemInfoMgr", &ScopedLookCatalogue::Make}, {nullptr, nullptr}};
};
