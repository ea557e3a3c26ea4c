// Helpers of the companion tests: stand-in creatures (support::StandInCreature) for the owner and the
// target, a World that finds them by id, and recording "Model", "Billboard", "Rectangle" and "AnimationMgr" components made by
// name, all writing to the shared call log; the GUI and the scene are recording doubles too.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Common/Random.h"
#include "base/Global.h"
#include "creatures/Creature.h"
#include "creatures/Helper.h"
#include "creatures/Pet.h"
#include "support/ErrLog.h"
#include "support/Folders.h"
#include "support/Recorders.h"
#include "support/StandInCreature.h"

namespace companions_test {

using CStandIn = support::StandInCreature;

// Finds the creatures it holds by kind and id, as the World does; the look-ups are not recorded.
class CStandInWorld : public RecordingWorld {
public:
    CStandInWorld() : RecordingWorld(support::Calls(), "world.") {}
    void Add(ICreature* pCreature) { Map(pCreature->GetType())[pCreature->GetId()] = pCreature; }
    void Remove(ICreature* pCreature) { Map(pCreature->GetType()).erase(pCreature->GetId()); }
    ICreature* FindCharacter(DWORD id) override { return Find(m_mapCharacter, id); }
    ICreature* FindMonster(WORD id) override { return Find(m_mapMonster, id); }

private:
    std::map<DWORD, ICreature*>& Map(int nType) { return nType == CREATURE_CHARACTER ? m_mapCharacter : m_mapMonster; }
    static ICreature* Find(const std::map<DWORD, ICreature*>& map, DWORD id) {
        const auto it = map.find(id);
        return it != map.end() ? it->second : nullptr;
    }
    std::map<DWORD, ICreature*> m_mapCharacter;
    std::map<DWORD, ICreature*> m_mapMonster;
};

// A recording double made by name: it takes the first reference and writes "<prefix>Destroyed()" when
// the last one is given back.
template <class R>
class CMade : public R {
public:
    explicit CMade(const char* szPrefix) : R(support::Calls(), szPrefix) { _ComponentReference(this); }
    ~CMade() override { this->Log().Add(this->Prefix() + "Destroyed", this->Prefix() + "Destroyed()"); }
};

// What the components made by name answer.
struct MadeSettings {
    bool bMakeModel = true;
    BOOL bModelLoads = 1;
    BOOL bAnimationLoads = 1;
    DWORD dwAnimationLength = 1000;
    std::set<std::string> setAnimations;  // "folder/file" that AnimationMgr::Load finds
};
inline MadeSettings g_made;
class CTestModel;
inline CTestModel* g_pLastModel = nullptr;  // the model made last (may have ended)
inline int g_nAnimationMgrs = 0;       // made so far

class CTestModel : public CMade<RecordingModel> {
public:
    CTestModel() : CMade<RecordingModel>("model.") {
        Returns("Load", g_made.bModelLoads);
        Returns("LoadAnimation", g_made.bAnimationLoads);
        Returns("GetAnimationLength", g_made.dwAnimationLength);
    }
    void SetAnimation(const AnimRecord* pMotion) override {
        RecordingModel::SetAnimation(pMotion);
        m_pAnimation = pMotion;
    }
    const AnimRecord* m_pAnimation = nullptr;  // set last
};

// Hands out records of its own {0, 9, 10, handle} for the files it finds.
class CTestAnimationMgr : public CMade<RecordingAnimationMgr> {
public:
    CTestAnimationMgr() : CMade<RecordingAnimationMgr>("anim.") {}
    AnimRecord* Load(const char* szFolder, const char* szFile) override {
        RecordingAnimationMgr::Load(szFolder, szFile);
        if (!g_made.setAnimations.count(std::string(szFolder) + "/" + szFile)) return nullptr;
        m_vecRecords.push_back(std::make_unique<AnimRecord>(AnimRecord{0, 9, 10, static_cast<uint32_t>(m_vecRecords.size() + 1)}));
        return m_vecRecords.back().get();
    }
    void FreeRecord(AnimRecord* pRecord) override {
        RecordingAnimationMgr::FreeRecord(pRecord);
        for (auto it = m_vecRecords.begin(); it != m_vecRecords.end(); ++it)
            if (it->get() == pRecord) {
                m_vecRecords.erase(it);
                return;
            }
    }
    int GetRecordCount() override { return static_cast<int>(m_vecRecords.size()); }

private:
    std::vector<std::unique_ptr<AnimRecord>> m_vecRecords;
};

inline IComponent* MakeTestModel() {
    if (!g_made.bMakeModel) return nullptr;
    CTestModel* pModel = new CTestModel;
    g_pLastModel = pModel;
    return pModel;
}
inline IComponent* MakeTestAnimationMgr() {
    ++g_nAnimationMgrs;
    return new CTestAnimationMgr;
}
inline IComponent* MakeTestBillboard() { return new CMade<RecordingBillboard>("billboard."); }
inline IComponent* MakeTestRectangle() { return new CMade<RecordingRectangle>("rect."); }

inline const ComponentInfo g_aMadeComponents[] = {
    {"Model", MakeTestModel},
    {"AnimationMgr", MakeTestAnimationMgr},
    {"Billboard", MakeTestBillboard},
    {"Rectangle", MakeTestRectangle},
    {nullptr, nullptr},
};

// Every test: fresh globals, a private current folder (the talk script and the error log live there),
// the doubles in place, the owner standing at the origin, the random generator seeded with 1.
class CompanionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetClientGlobals();
        g_made = MadeSettings{};
        g_pLastModel = nullptr;
        g_nAnimationMgrs = 0;
        support::Calls().Clear();
        support::Calls().RecordDefault();
        AddComponent(g_aMadeComponents);
        g_pScene = &m_scene;
        g_pGUI = &m_gui;
        m_pOwner = new CStandIn(7, CREATURE_CHARACTER);
        m_pOwner->Place(0, 0, 0);
        m_world.Add(m_pOwner);
        Common::srand(1);
    }
    void TearDown() override {
        CPet::ReleaseAnimationMgr();
        if (m_pOwner) m_pOwner->Release();
        m_pOwner = nullptr;
        RemoveComponent(g_aMadeComponents);
        g_pScene = nullptr;
        g_pGUI = nullptr;
        g_pHelper = nullptr;
        ResetClientGlobals();
    }

    const support::CallLog& Log() const { return support::Calls(); }
    std::vector<std::string> LogTexts() const { return support::LogTexts(m_folder.ErrLog()); }
    int CountLogged(const std::string& text) const { return support::CountLogText(m_folder.ErrLog(), text); }

    support::WorkFolder m_folder{"vd-companions"};
    RecordingScene m_scene{support::Calls(), "scene."};
    RecordingUInterface m_gui{support::Calls(), "gui."};
    CStandInWorld m_world;
    CStandIn* m_pOwner = nullptr;
};

// The values of the process-wide generator after seeding, without disturbing a test's own sequence.
inline std::vector<int> RandomValues(unsigned seed, int count) {
    Common::srand(seed);
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(Common::rand());
    Common::srand(seed);
    return values;
}

// The first seed from 1 whose first draw d satisfies d x n / 32768 compared with a limit as asked.
inline unsigned SeedWhoseFirstDraw(int n, bool (*accept)(int)) {
    for (unsigned seed = 1;; ++seed)
        if (accept(RandomValues(seed, 1)[0] * n / 32768)) return seed;
}

}  // namespace companions_test
