// The client's own creature kinds: start-up registers them once the packages are loaded, so that the
// World can make them by name, and shutdown takes them away again.
#include <gtest/gtest.h>

#include <string>

#include "Common/Component.h"
#include "Common/ComponentRef.h"
#include "Common/GlobalMemory.h"
#include "Common/Interface/Creature.h"
#include "Settings.h"
#include "base/Global.h"
#include "frame/WinMain.h"
#include "support/Folders.h"

namespace {

const struct {
    const char* name;
    int type;
} kKinds[] = {
    {"Character", CREATURE_CHARACTER},
    {"Monster", CREATURE_MONSTER},
    {"NPC", CREATURE_NPC},
    {"Mercenary", CREATURE_MERCENARY},
};

// What a kind registered before start-up makes: a component that is no creature of the client's.
class Earlier : public IComponent {
public:
    Earlier() { _ComponentReference(this); }
    static IComponent* Create() { return new Earlier; }
};
const ComponentInfo kEarlierKinds[] = {
    {"Character", Earlier::Create}, {"Monster", Earlier::Create}, {"NPC", Earlier::Create},
    {"Mercenary", Earlier::Create}, {nullptr, nullptr},
};

class CreatureKinds : public ::testing::Test {
protected:
    void SetUp() override {
        g_vecPackage.clear();
        m_folder.Write("Skill/skill.dat", std::string(Settings::kSkillDatSize, '\0'));
        m_folder.Write("config.ini", "SetVideo(640, 480, 32, 0, 0, 0, 0)\n");
        m_folder.Write("server.ini", "SetLoginServer('127.0.0.1', 2, 'a', 'b')\n");
        m_folder.Write("start.lua", "AddPackage('TestServices')\n");
        SetComponentPackageFolder(VD_CLIENT_TEST_PACKAGES);
    }
    void TearDown() override {
        SetComponentPackageFolder(nullptr);
        g_vecPackage.clear();
    }
    // Whether the kind makes a creature of the client's, of the kind's type.
    static bool MakesTheClientsCreature(const char* name, int type) {
        ComponentRef<IComponent> made(MakeComponent(name));
        auto* creature = dynamic_cast<ICreature*>(made.Get());
        return creature && creature->GetType() == type && creature->GetRefCount() == 1;
    }

    support::WorkFolder m_folder{"vd-kinds"};
};

}  // namespace

TEST_F(CreatureKinds, AreMadeByNameFromStartUpToShutdown) {
    for (const auto& kind : kKinds) EXPECT_EQ(MakeComponent(kind.name), nullptr) << kind.name;
    const size_t blocks = GlobalMemory.GetLiveBlocks();
    ASSERT_TRUE(InitScript());
    ASSERT_TRUE(InitDevices(nullptr, SW_SHOWNORMAL));
    for (const auto& kind : kKinds) EXPECT_TRUE(MakesTheClientsCreature(kind.name, kind.type)) << kind.name;
    Shutdown();
    for (const auto& kind : kKinds) EXPECT_EQ(MakeComponent(kind.name), nullptr) << kind.name;
    EXPECT_EQ(GlobalMemory.GetLiveBlocks(), blocks);
}

TEST_F(CreatureKinds, ShutdownTakesAwayOnlyTheClientsOwnKinds) {
    AddComponent(kEarlierKinds);
    ASSERT_TRUE(InitScript());
    ASSERT_TRUE(InitDevices(nullptr, SW_SHOWNORMAL));
    for (const auto& kind : kKinds) EXPECT_TRUE(MakesTheClientsCreature(kind.name, kind.type)) << kind.name;
    Shutdown();
    // Shutdown takes away its own list only.
    for (const auto& kind : kKinds) {
        ComponentRef<IComponent> made(MakeComponent(kind.name));
        EXPECT_NE(dynamic_cast<Earlier*>(made.Get()), nullptr) << kind.name;
    }
    RemoveComponent(kEarlierKinds);
}

TEST_F(CreatureKinds, AStartUpThatEndsBeforeThePackagesLeavesThemUnregistered) {
    m_folder.Write("Skill/skill.dat", "short");
    ASSERT_TRUE(InitScript());
    EXPECT_FALSE(InitDevices(nullptr, SW_SHOWNORMAL));
    for (const auto& kind : kKinds) EXPECT_EQ(MakeComponent(kind.name), nullptr) << kind.name;
    Shutdown();
}
