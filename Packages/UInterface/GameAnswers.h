// What the client hands back for events the GUI raised: the forwarded events' parameters and the sound
// settings of the options dialog, kept as the last values received.
#pragma once
#include "GameState.h"

namespace gui {

class GameAnswers : public GameState {
public:
    explicit GameAnswers(Toolkit& toolkit) : GameState(toolkit) {}

    // code: 401, 402, 406, 407 or 416.
    void Forwarded(int code, DWORD p1, DWORD p2);
    void Forwarded409(DWORD p1);
    void SetSoundSettings(int musicOn, int musicVolume, int effectsOn, int effectsVolume);
};

}  // namespace gui
