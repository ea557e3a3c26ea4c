#include "GameAnswers.h"

namespace gui {

void GameAnswers::Forwarded(int code, DWORD p1, DWORD p2) { Keep("event" + std::to_string(code), Join(p1, p2)); }

void GameAnswers::Forwarded409(DWORD p1) { Keep("event409", std::to_string(p1)); }

void GameAnswers::SetSoundSettings(int musicOn, int musicVolume, int effectsOn, int effectsVolume) {
    Keep("sound", Join(musicOn, musicVolume, effectsOn, effectsVolume));
}

}  // namespace gui
