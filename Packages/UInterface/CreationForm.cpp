/*
 * Holds a new character's kind and looks as small choice numbers and turns them into item ids when
 * asked. Arrow clicks change a number and rewrite the form's texts at once; Looks maps the numbers
 * through the item tables, and GetInfo adds the typed name, which stays in the edit control and is
 * read there on each call.
 */
#include "CreationForm.h"

#include <algorithm>
#include <cstring>

#include "GuiText.h"

namespace gui {
namespace {

// The items of the installation's catalogue a new character may start with; the game builds the
// character from these ids, so every one must be in the catalogue. Each choice offers three looks; the
// first shirt and trousers are the bare parts the game falls back on.
constexpr WORD kHairs[] = {10011, 10012, 10013};
constexpr WORD kFaces[] = {10001, 10002, 10003};
constexpr WORD kCoats[] = {10092, 10121, 10122};
constexpr WORD kPants[] = {10093, 10131, 10132};
constexpr WORD kHands = 10091, kFeet = 10094;

template <size_t N>
constexpr int Count(const WORD (&)[N]) { return static_cast<int>(N); }

// Steps past either end come round: with three items, 0 gives 3 and 4 gives 1. Item relies on this
// too, so its index stays inside the table.
int Wrap(int value, int count) { return value < 1 ? count : value > count ? 1 : value; }

// Choice numbers start at 1.
template <size_t N>
WORD Item(const WORD (&items)[N], int choice) { return items[Wrap(choice, Count(items)) - 1]; }

}  // namespace

bool CreationForm::OnClick(const std::string& button) {
    struct Choice { const char* left; const char* right; int* value; int count; };
    // A null value marks the sex row, which has no choice number of its own to step.
    const Choice choices[] = {
        {"BTN_CHARNEW_SEX_L", "BTN_CHARNEW_SEX_R", nullptr, 2},
        {"BTN_CHARNEW_HAIR_L", "BTN_CHARNEW_HAIR_R", &m_hair, Count(kHairs)},
        {"BTN_CHARNEW_FACE_L", "BTN_CHARNEW_FACE_R", &m_face, Count(kFaces)},
        {"BTN_CHARNEW_COAT_L", "BTN_CHARNEW_COAT_R", &m_coat, Count(kCoats)},
        {"BTN_CHARNEW_PANTS_L", "BTN_CHARNEW_PANTS_R", &m_pants, Count(kPants)},
    };
    for (const Choice& ch : choices) {
        int step = button == ch.left ? -1 : button == ch.right ? 1 : 0;
        if (!step) continue;
        // With two kinds, left and right do the same: 0 becomes 1 and 1 becomes 0.
        if (!ch.value) m_sex ^= 1;
        else *ch.value = Wrap(*ch.value + step, ch.count);
        Refresh();
        return true;
    }
    return false;
}

void CreationForm::Refresh() {
    m_toolkit.SetText("TXT_CHARNEW_SEX", m_sex ? "Female" : "Male");
    m_toolkit.SetText("TXT_CHARNEW_HAIR", std::to_string(m_hair));
    m_toolkit.SetText("TXT_CHARNEW_FACE", std::to_string(m_face));
    m_toolkit.SetText("TXT_CHARNEW_COAT", std::to_string(m_coat));
    m_toolkit.SetText("TXT_CHARNEW_PANTS", std::to_string(m_pants));
}

void CreationForm::Looks(WORD look[6]) const {
    const WORD looks[6] = {Item(kHairs, m_hair), Item(kFaces, m_face), Item(kCoats, m_coat),
                           Item(kPants, m_pants), kHands, kFeet};
    std::copy(looks, looks + 6, look);
}

void CreationForm::GetInfo(char* name, BYTE* kind, WORD look[6], BYTE* v1, BYTE* v2, BYTE* v3, BYTE* v4,
                           BYTE* job) const {
    // Each output may be null and is then skipped. The terminator is copied along with the text,
    // so the caller's buffer needs one byte more than the cut name.
    if (name) {
        std::string n = CutToRoom(m_toolkit.TextOf("EDT_CHARNEW_NAME"), 255);
        std::memcpy(name, n.c_str(), n.size() + 1);
    }
    if (kind) *kind = static_cast<BYTE>(m_sex);
    if (look) Looks(look);
    for (BYTE* p : {v1, v2, v3, v4})
        if (p) *p = 0;
    if (job) *job = 0;
}

bool CreationForm::Value(const std::string& name, std::string* out) const {
    if (name != "creation") return GameState::Value(name, out);
    *out = Join(m_sex, m_hair, m_face, m_coat, m_pants);
    return true;
}

}  // namespace gui
