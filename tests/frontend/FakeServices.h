// Test doubles of the GUI, the music player and the item catalogue for the scenes run in the test
// process: the GUI takes events from the test and records what the scenes ask of it as text lines.
#pragma once
#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Common/Component.h"

#include "FrontendServiceStubs.h"

namespace frontend {

// Works in both directions: the test queues events and fills in the public fields that the scenes
// query, and the scenes' requests end up in calls and boxes. Character slots that a scene sets are
// kept, so later queries return them.
class FakeGui : public StubUInterface {
public:
    struct Event {
        std::string name;
        int code;
        DWORD p1, p2;
    };
    struct Slot {
        bool used = false;
        std::string name;
        int kind = 0;
        BYTE job = 0;
        WORD look[6] = {};
    };

    void Push(const std::string& name, int code = GUIEVENT_BUTTON_CLICK, DWORD p1 = 0, DWORD p2 = 0) {
        events.push_back({name, code, p1, p2});
    }
    void Click(const std::string& name) { Push(name); }
    // A key event has an empty control name and carries its scan code in p1.
    void Key(DWORD scanCode) { Push("", GUIEVENT_KEY_DOWN, scanCode, 0); }

    BOOL PollEvent(char name[GUI_EVENT_NAME_SIZE], int* code, DWORD* p1, DWORD* p2) override {
        // With no event queued the outputs stay untouched, so a caller may read them only after a
        // return of 1.
        if (events.empty()) return 0;
        // Copied before the pop, which destroys the queued element.
        Event e = events.front();
        events.pop_front();
        std::snprintf(name, GUI_EVENT_NAME_SIZE, "%s", e.name.c_str());
        *code = e.code;
        *p1 = e.p1;
        *p2 = e.p2;
        return 1;
    }
    void SetMode(const char* m) override {
        // Kept as well as recorded, because GetCharacterInfo chooses its source by the current
        // mode.
        mode = m;
        calls.push_back("SetMode " + mode);
    }
    void Reset() override { calls.push_back("Reset"); }
    void MessageBox(const char* text, const char* id, int kind) override {
        // A null id is written as "-": text "Hi" without an id and with kind 0 becomes "Hi|-|0".
        boxes.push_back(std::string(text) + "|" + (id ? id : "-") + "|" + std::to_string(kind));
    }
    const char* GetControlText(const char* control) override {
        // A lookup with find adds no entry for an unknown control, which reads as empty. The
        // pointer returned for a known one belongs to the map and lasts only until the test
        // changes that text.
        auto found = texts.find(control);
        return found == texts.end() ? "" : found->second.c_str();
    }
    void ShowDialog(const char* dialog, BOOL show, int) override {
        calls.push_back("ShowDialog " + std::string(dialog) + " " + std::to_string(show));
    }
    void ClearCharacterList() override {
        calls.push_back("ClearCharacterList");
        for (Slot& s : slots) s = Slot();
    }
    // Mind the argument order: b comes before a, and look7 before look6. The recorded line and the
    // stored looks keep that order, so look[4] is look 7 and look[5] is look 6.
    void SetCharacterSlot(const char* name, DWORD total, DWORD b, DWORD a, DWORD c, DWORD d, BYTE v1, WORD look1,
                          WORD look2, WORD look4, WORD look5, WORD look7, WORD look6, BYTE v2, BYTE slot) override {
        char line[512];
        std::snprintf(line, sizeof line, "SetCharacterSlot %s %u %u %u %u %u %u %u %u %u %u %u %u %u %u", name, total, b,
                      a, c, d, v1, look1, look2, look4, look5, look7, look6, v2, slot);
        calls.push_back(line);
        // A slot beyond the three is still recorded in calls but not stored. The total and the
        // four values after it are found only in the recorded line.
        if (slot < 3) {
            Slot& s = slots[slot];
            s.used = true;
            s.name = name;
            s.kind = v1;
            s.job = v2;
            const WORD looks[6] = {look1, look2, look4, look5, look7, look6};
            std::copy(looks, looks + 6, s.look);
        }
    }
    void RemoveCharacterSlot(int slot) override {
        calls.push_back("RemoveCharacterSlot " + std::to_string(slot));
        if (slot >= 0 && slot < 3) slots[slot] = Slot();
    }
    // An empty or out-of-range slot reports as unused and takes its kind from the creation form;
    // the six part names are filled in either way.
    void GetCharacterParts(int slot, int* used, int* kind, char names[6][64]) override {
        const bool inRange = slot >= 0 && slot < 3;
        *used = inRange && slots[slot].used;
        *kind = inRange && slots[slot].used ? slots[slot].kind : formKind;
        // Parts of the staged bodies, with a look (1 to 4) that differs from slot to slot.
        static const char* const parts[6] = {"body", "face", "hair", "coat", "pants", "boots"};
        const char sex = *kind ? 'w' : 'm';
        // For example, slot 1 with kind 0 gives "m_hair_4.mod" for i = 2, and i = 3 wraps round to
        // "m_coat_1.mod".
        for (int i = 0; i < 6; ++i) std::snprintf(names[i], 64, "%c_%s_%d.mod", sex, parts[i], 1 + (i + slot) % 4);
    }
    void GetCharacterInfo(char* name, BYTE* kind, WORD look[6], BYTE* v1, BYTE* v2, BYTE* v3, BYTE* v4,
                          BYTE* job) override {
        // In this mode the name is an output taken from the form, and the caller's buffer must
        // have room for 256 bytes. In other modes the name is the input that selects a slot.
        if (mode == "[CHARCREATE_MODE]") {
            std::snprintf(name, 256, "%s", formName.c_str());
            *kind = static_cast<BYTE>(formKind);
            for (int i = 0; i < 6; ++i) look[i] = formLook[i];
            *v1 = formValue[0];
            *v2 = formValue[1];
            *v3 = formValue[2];
            *v4 = formValue[3];
            *job = 9;
            return;
        }
        // Without a match nothing is written, and v1 to v4 are not written even with one, so the
        // caller's starting values remain. If two slots share a name, the later one wins.
        for (const Slot& s : slots)
            if (s.used && s.name == name) {
                *kind = static_cast<BYTE>(s.kind);
                for (int i = 0; i < 6; ++i) look[i] = s.look[i];
                *job = s.job;
            }
    }
    int GetSelectedSlot() override { return selectedSlot; }
    void SetJob(BYTE j) override { calls.push_back("SetJob " + std::to_string(j)); }

    // Compares whole lines, arguments included: "ShowDialog" alone does not match a recorded
    // "ShowDialog X 1".
    bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    std::deque<Event> events;
    std::vector<std::string> calls;
    std::vector<std::string> boxes;  // "text|id or -|kind"
    std::map<std::string, std::string> texts;
    std::string mode;
    Slot slots[3];
    // Set by the test alone; neither clicks nor slot changes move it.
    int selectedSlot = -1;
    std::string formName;
    int formKind = 0;
    WORD formLook[6] = {};
    BYTE formValue[4] = {};
};

// Frames are drawn (into nothing), so the scenes' drawing steps run.
class FakeScene : public StubScene {
public:
    int BeginScene() override { return 1; }
};

class FakeMediaPlayer : public StubMediaPlayer {
public:
    void Play(int kind, WORD track) override { calls.push_back("Play " + std::to_string(kind) + " " + std::to_string(track)); }
    void Stop() override { calls.push_back("Stop"); }
    std::vector<std::string> calls;
};

class FakeItemInfoMgr : public StubItemInfoMgr {
public:
    void SetKind(BYTE k) override { kind = k; }
    // An int, so that -1 can mean SetKind was not called yet, a value no BYTE can have.
    int kind = -1;
};

// The login background as a double: a picture loads when its file is one of g_setPictures. What the
// sprites are asked, and how many are alive.
inline std::set<std::string> g_setPictures;
// Global, because the sprites are made through the factory below and the test holds no pointer to
// them. Entries stay from one test to the next until something clears them.
inline std::vector<std::string> g_vecSpriteCalls;
inline int g_nLiveSprites = 0;

class FakeSprite : public StubSprite {
public:
    FakeSprite() {
        _ComponentReference(this);
        // Paired with the destructor, so a count back at its earlier value shows that the sprites
        // made since then were destroyed.
        ++g_nLiveSprites;
    }
    ~FakeSprite() override { --g_nLiveSprites; }
    BOOL Load(const char* file, int width, int height, int flags) override {
        // Recorded before the lookup, so failed loads appear too. The file must match an entry of
        // g_setPictures exactly.
        g_vecSpriteCalls.push_back("Load " + std::string(file) + " " + std::to_string(width) + " " +
                                   std::to_string(height) + " " + std::to_string(flags));
        return g_setPictures.count(file) ? 1 : 0;
    }
    void Draw(int x, int y) override { g_vecSpriteCalls.push_back("Draw " + std::to_string(x) + " " + std::to_string(y)); }
};
inline IComponent* MakeFakeSprite() { return new FakeSprite; }
// Offers the double under the component name "Sprite"; the row of nulls ends the table.
inline const ComponentInfo g_aFakeSprite[] = {{"Sprite", MakeFakeSprite}, {nullptr, nullptr}};

}  // namespace frontend
