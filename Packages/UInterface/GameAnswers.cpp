/*
 * Keeps the client's latest answers as text under a key and runs the controls of the options
 * dialog. Clicks there raise events for the client, while SetSoundSettings brings its settings
 * back into the checks and into the volumes that the step buttons start from.
 */
#include "GameAnswers.h"

#include <algorithm>

namespace gui {

// The code is part of the key, so answers to different events don't overwrite each other: code 401
// is kept as "event401".
void GameAnswers::Forwarded(int code, DWORD p1, DWORD p2) { Keep("event" + std::to_string(code), Join(p1, p2)); }

void GameAnswers::Forwarded409(DWORD p1) { Keep("event409", std::to_string(p1)); }

void GameAnswers::SetSoundSettings(int musicOn, int musicVolume, int effectsOn, int effectsVolume) {
    Keep("sound", Join(musicOn, musicVolume, effectsOn, effectsVolume));
    m_nVolume[0] = musicVolume;
    m_nVolume[1] = effectsVolume;
    m_toolkit.SetChecked("CHK_OPTION_MUSIC", musicOn != 0);
    m_toolkit.SetChecked("CHK_OPTION_SOUND", effectsOn != 0);
}

bool GameAnswers::OnClick(const std::string& control) {
    struct Switch {
        const char* check;
        int code;
    };
    static const Switch kSwitches[] = {{"CHK_OPTION_MUSIC", GUIEVENT_MUSIC_SWITCH},
                                       {"CHK_OPTION_SOUND", GUIEVENT_SOUND_SWITCH},
                                       {"CHK_OPTION_SOUND2", GUIEVENT_SOUND2_SWITCH}};
    for (const Switch& s : kSwitches)
        if (control == s.check) {
            // The check's state is read from the toolkit and sent as p2, so no copy of it is held
            // here.
            GuiControlState check;
            m_toolkit.GetControl(s.check, &check);
            m_toolkit.Raise(control, s.code, 0, check.checked ? 1 : 0);
            return true;
        }
    struct Step {
        const char* button;
        int which, step;
    };
    static const Step kSteps[] = {{"BTN_OPTION_MUSIC_DOWN", 0, -100},
                                  {"BTN_OPTION_MUSIC_UP", 0, 100},
                                  {"BTN_OPTION_SOUND_DOWN", 1, -100},
                                  {"BTN_OPTION_SOUND_UP", 1, 100}};
    for (const Step& s : kSteps)
        if (control == s.button) {
            int& volume = m_nVolume[s.which];
            // The new volume is stored before the event goes out, so a second click builds on the
            // first without waiting for an answer. At 950, up gives 1000, and a further click
            // raises 1000 again.
            volume = std::clamp(volume + s.step, 0, 1000);
            m_toolkit.Raise(control, GUIEVENT_SET_VOLUME, static_cast<DWORD>(s.which), static_cast<DWORD>(volume));
            return true;
        }
    if (control == "BTN_EXIT_OPTIONS") {
        m_toolkit.Raise(control, GUIEVENT_GET_SOUND_SETTINGS);
        return true;
    }
    return false;
}

}  // namespace gui
