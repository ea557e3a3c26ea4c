// Helpers of the monster tests: monster motion tables written with the table's own record layout, a
// "Monster/MobInfo.dat" writer, counted model and shadow doubles, a scene whose frustum holds everything,
// and a fixture that loads the motion table and cleans the monster caches up again.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "support/CreatureDoubles.h"
#include "Common/Interface/Scene.h"
#include "creatures/Monster.h"
#include "creatures/MonsterAction.h"
#include "data/MobInfo.h"

namespace monsters_test {

using namespace actions_test;

struct ItemSpec {
    uint32_t dwStart = 0;
    uint32_t dwEnd = 0;
    uint16_t wAnimation = 0;  // handle and name id ("h<id>"), 0 = no animation
    uint16_t wSound = 0;      // a name id given with Sound
};

// "Monster/monster.pkz": animation name ids are their handles.
class MonsterFileBuilder {
public:
    void Sound(uint16_t id, const std::string& name) { m_names[id] = name; }
    void Item(uint32_t kind, int group, int index, const ItemSpec& spec) {
        if (spec.wAnimation) m_names[spec.wAnimation] = "h" + std::to_string(spec.wAnimation);
        MotionFile::MonsterRecord& record = Record(kind);
        record.aGroup[group].aItem[index] = {spec.dwStart, spec.dwEnd, spec.wAnimation, spec.wSound,
                                             spec.wAnimation ? 1u : 0u};
    }
    std::string Bytes() const {
        std::string out;
        Put(&out, MotionFile::VERSION);
        Put(&out, static_cast<uint32_t>(m_names.size()));
        for (const auto& [id, name] : m_names) {
            Put(&out, id);
            Put(&out, static_cast<uint32_t>(name.size() + 1));
            out.append(name.c_str(), name.size() + 1);
        }
        Put(&out, static_cast<uint32_t>(m_records.size()));
        for (const MotionFile::MonsterRecord& record : m_records) {
            uint8_t bytes[MotionFile::MONSTER_RECORD_SIZE] = {};
            MotionFile::EncodeMonster(record, bytes);
            out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
        }
        return out;
    }

private:
    MotionFile::MonsterRecord& Record(uint32_t kind) {
        for (MotionFile::MonsterRecord& record : m_records)
            if (record.dwKind == kind) return record;
        m_records.emplace_back();
        m_records.back().dwKind = kind;
        return m_records.back();
    }
    static void Put(std::string* out, uint32_t v) {
        uint8_t b[4];
        MotionFile::PutU32(b, v);
        out->append(reinterpret_cast<char*>(b), 4);
    }

    std::map<uint16_t, std::string> m_names;
    std::vector<MotionFile::MonsterRecord> m_records;
};

// The bytes of a MobInfo file: the header, then the records as written.
inline std::string MobInfoBytes(const std::string& records) { return std::string(MOB_INFO_MAGIC) + records; }

struct Made {
    support::ModelCount models;
    int shadowsLive = 0;
};
inline Made g_made;

inline IComponent* MakeCountedModel() { return new support::CountedModel<LengthModel>(g_made.models); }
inline IComponent* MakeEmitter() { return new Emitter; }
inline IComponent* MakeCountedShadow() { return new support::CountedShadow(g_made.shadowsLive); }
inline IComponent* MakeOwnedRectangle() { return new support::OwnedRectangle; }
inline const ComponentInfo g_aMonsterParts[] = {
    {"Model", MakeCountedModel},   {"SoundObject3D", MakeEmitter},       {"Shadow", MakeCountedShadow},
    {"Rectangle", MakeOwnedRectangle}, {"Monster", CMonster::Create}, {nullptr, nullptr},
};

using support::TextScene;

// The installation-like tables most tests play on (animation lengths in brackets):
//   kind 1, peace: stand h1 [1000], move h2 [600], attack h3 [1000] with "growl.wav", death h4 [800];
//           battle: stand h11 [1000], move h12 [600], attack h13 [1000], hit h14 [300], death h15 [800].
//   kind 2, peace: stand h1, move h2; battle: stand h11, an attack without animation, death h15.
//   MobInfo: 1 "Wolf" model "wolf" without effect; 2 "Bear" model "bear" effect "Claw" at 200 ms.
class MonsterFixture : public ActionFixture {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        g_made = Made{};
        AddComponent(g_aMonsterParts);
        m_monster.Sound(1001, "growl.wav");
        m_monster.Item(1, 0, 0, {0, 29, 1});
        m_monster.Item(1, 0, 1, {0, 19, 2});
        m_monster.Item(1, 0, 2, {0, 14, 3, 1001});
        m_monster.Item(1, 0, 8, {0, 39, 4});
        m_monster.Item(1, 1, 0, {0, 29, 11});
        m_monster.Item(1, 1, 1, {0, 19, 12});
        m_monster.Item(1, 1, 2, {0, 14, 13});
        m_monster.Item(1, 1, 4, {0, 9, 14});
        m_monster.Item(1, 1, 8, {0, 39, 15});
        m_monster.Item(2, 0, 0, {0, 29, 1});
        m_monster.Item(2, 0, 1, {0, 19, 2});
        m_monster.Item(2, 1, 0, {0, 29, 11});
        m_monster.Item(2, 1, 2, {5, 9, 0});
        m_monster.Item(2, 1, 8, {0, 39, 15});
        g_mapAnimationLength = {{1, 1000}, {2, 600}, {3, 1000}, {4, 800}, {11, 1000},
                                {12, 600}, {13, 1000}, {14, 300}, {15, 800}};
        m_strMobInfo = MobInfoBytes("1 Wolf wolf NULL 0\r\n2 Bear bear Claw 200\r\n");
    }
    void TearDown() override {
        ReleaseMonsterModels();
        CMonster::GetMobInfoTable().clear();
        EXPECT_EQ(g_made.models.live, 0);
        EXPECT_EQ(g_made.shadowsLive, 0);
        EXPECT_EQ(g_pMonsterShadow, nullptr);
        RemoveComponent(g_aMonsterParts);
        delete g_pMonsterState;
        g_pMonsterState = nullptr;
        g_pScene = nullptr;
        g_pPickMonster = nullptr;
        g_btTargetType = 0;
        g_dwTargetID = 0;
        ActionFixture::TearDown();
    }
    // Writes and loads the motion table and writes the MobInfo file.
    void LoadMonsterTables() {
        ASSERT_TRUE(m_folder.Write("Monster/monster.pkz", m_monster.Bytes()));
        ASSERT_TRUE(m_folder.Write(MOB_INFO_FILE, m_strMobInfo));
        g_pMonsterState = new CMonsterState;
        ASSERT_EQ(g_pMonsterState->Load("Monster/monster.pkz"), 1);
        ASSERT_EQ(m_folder.ErrLog(), "");
    }

    MonsterFileBuilder m_monster;
    std::string m_strMobInfo;
};

}  // namespace monsters_test
