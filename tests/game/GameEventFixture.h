// The game scene in a loaded zone taking GUI events one a frame from a recording GUI that answers which
// dialogs are open, with a character "bram." (id 7, named "Bram") and a monster "wolf." (id 77) in the
// world to select, and the requests the client sent read back byte for byte.
#pragma once
#include "GameTestSupport.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace game_test {

constexpr DWORD BRAM = 7;
constexpr DWORD WOLF = 77;

// A request as the client puts it on the wire: WORD size, WORD type, the fields.
inline std::vector<uint8_t> Request(uint16_t type, const Fields& fields = Fields()) {
    const std::vector<uint8_t>& bytes = fields.Bytes();
    return Fields().Word(static_cast<uint16_t>(4 + bytes.size())).Word(type).Raw(bytes.data(), bytes.size()).Bytes();
}

inline std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The recording GUI whose dialogs in m_setOpen are open and whose boxes hold the texts of m_mapBoxes
// (set by SetControlText too); a box not there holds none.
class DialogGui : public support::PlayerGui {
public:
    BOOL IsDialogOpen(const char* dialog) override {
        PlayerGui::IsDialogOpen(dialog);
        return dialog && m_setOpen.count(dialog) ? 1 : 0;
    }
    const char* GetControlText(const char* control) override {
        PlayerGui::GetControlText(control);
        const auto found = control ? m_mapBoxes.find(control) : m_mapBoxes.end();
        return found == m_mapBoxes.end() ? nullptr : found->second.c_str();
    }
    void SetControlText(const char* control, const char* text, int flags) override {
        PlayerGui::SetControlText(control, text, flags);
        if (control) m_mapBoxes[control] = text ? text : "";
    }
    std::set<std::string> m_setOpen;
    std::map<std::string, std::string> m_mapBoxes;
};

class EventFixture : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        g_pGUI = &m_gui;
        g_pSelectCreature = new CSelectCreature;  // the scene's end deletes it
        m_bram.Returns("GetType", CREATURE_CHARACTER);
        m_bram.Returns("GetName", "Bram");
        m_wolf.Returns("GetType", CREATURE_MONSTER);
        m_wolf.Returns("GetName", "Wolf");
        g_pPickWorld->m_mapCharacters[BRAM] = &m_bram;
        m_log.Clear();
    }

    // One event taken by one input step; what the client sent for it.
    std::vector<uint8_t> Event(int code, DWORD p1 = 0, DWORD p2 = 0, const std::string& name = "") {
        m_gui.Push(name, code, p1, p2);
        m_log.Clear();
        Game()->ProcessInput(16);
        return m_server->Received();
    }
    std::vector<uint8_t> Click(const std::string& button, DWORD held = 0) {
        return Event(GUIEVENT_BUTTON_CLICK, 0, held, button);
    }
    void Select(ICreature* pCreature) { g_pSelectCreature->SetTarget(pCreature, pCreature ? 1 : 0); }

    // The error log's assertion texts of a source.
    std::vector<std::string> Asserted(const char* source) const { return Texts(source); }
    static std::string Message(const std::string& text) { return "!\"" + text + "\""; }
    // A chat line as the recording GUI writes it (sender empty, tab 0).
    static std::string ChatLine(const std::string& text, DWORD colour) {
        return "AddChatLine(," + text + "," + std::to_string(colour) + ",0,0)";
    }

    DialogGui m_gui;
    TestCreature m_bram{"bram.", BRAM, Vector3(103.5f, 200.5f, 0.0f)};
    TestCreature m_wolf{"wolf.", WOLF, Vector3(105.5f, 200.5f, 0.0f)};
};

}  // namespace game_test
