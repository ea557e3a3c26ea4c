// The GUI's recording double that also stands for the player: the events queued on it (clicks, keys)
// come out of PollEvent one at a time, as the GUI raises them.
//
//   gui.Click("BTN_CHARACTER2");            // GUIEVENT_BUTTON_CLICK, held 0
//   gui.Click("BTN_CHARNEWVIEW_L", 1);      // held
//   gui.Key(2);                             // GUIEVENT_KEY_DOWN with the key code
//   gui.Push("EDT_LOGIN_PW", GUIEVENT_EDIT_ENTER);
#pragma once
#include <deque>
#include <mutex>
#include <string>

#include "support/Recorders.h"

namespace support {

class PlayerGui : public RecordingUInterface {
public:
    explicit PlayerGui(CallLog& log = Calls(), std::string prefix = "") : RecordingUInterface(log, std::move(prefix)) {}

    void Push(const std::string& name, int code, DWORD p1 = 0, DWORD p2 = 0);
    void Click(const std::string& name, DWORD held = 0) { Push(name, GUIEVENT_BUTTON_CLICK, 0, held); }
    void Key(DWORD code) { Push("", GUIEVENT_KEY_DOWN, code, 0); }
    // The events not taken yet.
    size_t Waiting() const;

    // Writes its line; the next queued event, else the scripted result.
    BOOL PollEvent(char name[GUI_EVENT_NAME_SIZE], int* code, DWORD* p1, DWORD* p2) override;

private:
    struct Event {
        std::string name;
        int code;
        DWORD p1, p2;
    };
    mutable std::mutex m_mutex;
    std::deque<Event> m_events;
};

}  // namespace support
