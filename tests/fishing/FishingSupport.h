// Doubles of the fishing tests: the World that finds the characters given to it, characters standing at
// a given point, and the four sprites the game makes by name ("sprite." in the shared log).
#pragma once
#include <map>
#include <string>

#include "Common/Component.h"
#include "game/MiniGame.h"
#include "support/CallLog.h"
#include "support/Recorders.h"

struct CMiniGameTestAccess {
    static Sprite* FloatSprite(CMiniGame& game) { return game.m_pFloat; }
};

namespace fishing_test {

// "캐릭터가 없다"
inline const std::string NO_CHARACTER = "!\"\xc4\xb3\xb8\xaf\xc5\xcd\xb0\xa1 \xbe\xf8\xb4\xd9\"";
inline constexpr char SOURCE[] = "GameClient\\Src\\game\\MiniGame";

class FakeCreature : public RecordingICreature {
public:
    FakeCreature(const std::string& prefix, Vector3 position)
        : RecordingICreature(support::Calls(), prefix), m_vPosition(position) {}
    Vector3 GetPosition() override {
        RecordingICreature::GetPosition();
        return m_vPosition;
    }
    Vector3 m_vPosition;
};

class FakeWorld : public RecordingWorld {
public:
    FakeWorld() : RecordingWorld(support::Calls(), "world.") {}
    ICreature* FindCharacter(DWORD id) override {
        RecordingWorld::FindCharacter(id);
        auto it = m_characters.find(id);
        return it == m_characters.end() ? nullptr : it->second;
    }
    std::map<DWORD, ICreature*> m_characters;
};

}  // namespace fishing_test
