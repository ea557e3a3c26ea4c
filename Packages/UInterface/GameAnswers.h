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
    // The options window: shown, it asks for the sound settings; its checks raise the switches with p2
    // on, its buttons the volume (p1 0 music, 1 effects; p2 0 to 1000, in steps of 100).
    bool OnClick(const std::string& control) override;

private:
    int m_nVolume[2] = {500, 500};
};

}  // namespace gui
