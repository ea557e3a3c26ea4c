// The fight's handler tests share this scene: a World that holds the characters and monsters a test
// puts into it (recording doubles, "c<id>." and "m<id>."), the own creature "player." (id 1000) at
// (10, 20, 0) found under g_dwMyID, a companion that writes what it hears to the same log ("helper."),
// the own hit-point pair, and a game scene made over them (without the own creature when a fixture says
// so). Per-frame calls and position and id reads are left out of the log.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "creatures/Helper.h"

namespace game_test {

// A companion that writes what the handlers tell it.
class LoggingHelper : public CHelper {
public:
    void OnChat(const char* szText) override { support::Calls().Add("helper.OnChat", Line("OnChat", szText)); }
    void OnTarget(const char* szName) override { support::Calls().Add("helper.OnTarget", Line("OnTarget", szName)); }

private:
    static std::string Line(const char* op, const char* text) {
        return std::string("helper.") + op + "(" + (text ? text : "null") + ")";
    }
};

// A creature double whose death is a line of its own.
class FightCreature : public TestCreature {
public:
    using TestCreature::TestCreature;
    void Die() override { RecordCall("Die"); }
};

// The plain World that also finds the characters and monsters a test gives it.
class FightWorld : public PickWorld {
public:
    ICreature* FindMonster(WORD id) override {
        RecordingWorld::FindMonster(id);
        const auto found = m_mapMonsters.find(id);
        return found == m_mapMonsters.end() ? nullptr : found->second;
    }
    std::map<WORD, ICreature*> m_mapMonsters;
};

inline FightWorld* g_pFightWorld = nullptr;
inline IComponent* MakeFightWorld() { return g_pFightWorld = new FightWorld; }
inline const ComponentInfo g_aFightWorld[] = {{"World", MakeFightWorld}, {nullptr, nullptr}};

class FightFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        AddComponent(g_aFightWorld);
        g_pdwMyHP = m_adwHP;
        g_pOwnCreature = WithOwnCreature() ? &m_player : nullptr;
        ASSERT_NE(MakeGame(), nullptr);
        ASSERT_NE(g_pFightWorld, nullptr);
        ASSERT_EQ(Game()->GetPlayer(), g_pOwnCreature);
        m_log.Ignore({"Update", "SetChasing"});
        m_log.Clear();
    }
    void TearDown() override {
        g_pHelper = nullptr;
        GameFixture::TearDown();
        RemoveComponent(g_aFightWorld);
        g_pFightWorld = nullptr;
    }

    // A creature the World holds from now on.
    FightCreature& Character(DWORD id, const Vector3& position) {
        m_creatures.push_back(std::make_unique<FightCreature>("c" + std::to_string(id) + ".", id, position));
        g_pFightWorld->m_mapCharacters[id] = m_creatures.back().get();
        return *m_creatures.back();
    }
    FightCreature& Monster(WORD id, const Vector3& position) {
        m_creatures.push_back(std::make_unique<FightCreature>("m" + std::to_string(id) + ".", id, position));
        g_pFightWorld->m_mapMonsters[id] = m_creatures.back().get();
        return *m_creatures.back();
    }
    // Whether the World holds the own creature when the scene is made; without it m_pPlayer stays null.
    virtual bool WithOwnCreature() const { return true; }
    // The scene made again while the World holds no own creature (m_pPlayer stays null), over a new
    // connection: the old scene closed its own.
    void RemakeWithoutPlayer() {
        EndGame();
        ASSERT_TRUE(m_server->Reconnect());
        g_pOwnCreature = nullptr;
        ASSERT_NE(MakeGame(), nullptr);
        ASSERT_EQ(Game()->GetPlayer(), nullptr);
        m_log.Clear();
    }
    void WithHelper() { g_pHelper = &m_helper; }
    int& AttackSent() { return CGameTestAccess::AttackSent(*Game()); }

    // Rows of one message type, each handled with an attack request marked as sent: its calls, and
    // whether the handler cleared the mark.
    struct SentCase {
        const char* name;
        Fields fields;
        std::vector<std::string> calls;
        bool cleared;
    };
    void ExpectSentCleared(WORD type, const std::vector<SentCase>& cases) {
        for (const SentCase& c : cases) {
            SCOPED_TRACE(c.name);
            AttackSent() = 1;
            EXPECT_EQ(Handle(type, c.fields), c.calls);
            EXPECT_EQ(AttackSent(), c.cleared ? 0 : 1);
        }
    }

    // The message exactly as given, cut short or not; the calls it made.
    std::vector<std::string> Deliver(WORD type, const std::vector<uint8_t>& fields) {
        const size_t mark = m_log.Size();
        DeliverFrame(*Game(), type, fields);
        return m_log.Since(mark);
    }
    int ReaderLines() const { return static_cast<int>(Texts(MESSAGE_SOURCE).size()); }

    DWORD m_adwHP[2] = {0, 0};
    FightCreature m_player{"player.", 1000, Vector3(10.0f, 20.0f, 0.0f)};
    LoggingHelper m_helper;
    std::vector<std::unique_ptr<FightCreature>> m_creatures;
};

}  // namespace game_test
