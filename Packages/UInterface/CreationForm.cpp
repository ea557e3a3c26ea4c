#include "CreationForm.h"

#include <algorithm>
#include <cstring>

#include "GuiText.h"

namespace gui {
namespace {

constexpr int kHairCount = 4, kFaceCount = 4, kCoatCount = 3, kPantsCount = 3;

int Wrap(int value, int count) { return value < 1 ? count : value > count ? 1 : value; }

}  // namespace

bool CreationForm::OnClick(const std::string& button) {
    struct Choice { const char* left; const char* right; int* value; int count; };
    const Choice choices[] = {
        {"BTN_CHARNEW_SEX_L", "BTN_CHARNEW_SEX_R", nullptr, 2},
        {"BTN_CHARNEW_HAIR_L", "BTN_CHARNEW_HAIR_R", &m_hair, kHairCount},
        {"BTN_CHARNEW_FACE_L", "BTN_CHARNEW_FACE_R", &m_face, kFaceCount},
        {"BTN_CHARNEW_COAT_L", "BTN_CHARNEW_COAT_R", &m_coat, kCoatCount},
        {"BTN_CHARNEW_PANTS_L", "BTN_CHARNEW_PANTS_R", &m_pants, kPantsCount},
    };
    for (const Choice& ch : choices) {
        int step = button == ch.left ? -1 : button == ch.right ? 1 : 0;
        if (!step) continue;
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
    const WORD looks[6] = {1, static_cast<WORD>(m_face), static_cast<WORD>(m_hair), static_cast<WORD>(m_coat),
                           static_cast<WORD>(m_pants), 1};
    std::copy(looks, looks + 6, look);
}

void CreationForm::GetInfo(char* name, BYTE* kind, WORD look[6], BYTE* v1, BYTE* v2, BYTE* v3, BYTE* v4,
                           BYTE* job) const {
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
