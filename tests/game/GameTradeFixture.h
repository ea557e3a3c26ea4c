// The trade and shop handler tests: the game scene outside a zone, its World finding the own character
// "me." (id 1000, "Aldric") and the others put into it ("maren.", id 2001), and a GUI that answers
// which dialogs are open. Only the handlers' calls are left in the log.
#pragma once
#include "GameEventFixture.h"

#include <string>
#include <utility>

namespace game_test {

constexpr DWORD OWN_ID = 1000;  // g_dwMyID of the game tests
constexpr DWORD MAREN = 2001;

// A character with an id and a name that it answers without a line; what else is called on it is logged
// as "<prefix>Op(...)".
class Person : public RecordingICreature {
public:
    Person(const std::string& prefix, DWORD id, std::string name)
        : RecordingICreature(support::Calls(), prefix), m_dwID(id), m_strName(std::move(name)) {}
    DWORD GetId() override { return m_dwID; }
    const char* GetName() override { return m_strName.c_str(); }
    int GetType() override { return CREATURE_CHARACTER; }

private:
    const DWORD m_dwID;
    const std::string m_strName;
};

class TradeFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        AddComponent(g_aPickWorld);
        g_pOwnCreature = &m_me;
        ASSERT_NE(MakeGame(), nullptr);
        ASSERT_NE(g_pPickWorld, nullptr);
        Put(m_maren);
        g_pGUI = &m_gui;
        m_log.Ignore(
            {"PollEvent", "Update", "Render", "BeginScene", "EndScene", "GetFrameRate", "GetClock", "me.SetChasing"});
        m_log.Clear();
    }
    void TearDown() override {
        GameFixture::TearDown();
        RemoveComponent(g_aPickWorld);
        g_pPickWorld = nullptr;
    }

    // Into the World, found by its id.
    void Put(Person& person) { g_pPickWorld->m_mapCharacters[person.GetId()] = &person; }
    // What the client has sent since the last call.
    std::vector<uint8_t> Sent() { return m_server->Received(); }

    Person m_me{"me.", OWN_ID, "Aldric"};
    Person m_maren{"maren.", MAREN, "Maren"};
    DialogGui m_gui;
};

}  // namespace game_test
