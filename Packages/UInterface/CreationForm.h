// The character creation form: the kind and looks the player chose with the form's arrow buttons, and
// the name typed into "EDT_CHARNEW_NAME".
//
// Choices of this GUI: the form holds the kind and the choice numbers (from 1) of hair, face, coat and
// pants, each among a few items of the item catalogue, and wraps around at both ends; hands and feet
// are the catalogue's bare ones. Its four values and job are 0.
#pragma once
#include "GameState.h"

namespace gui {

class CreationForm : public GameState {
public:
    explicit CreationForm(Toolkit& toolkit) : GameState(toolkit) {}

    // The form's arrow buttons; false for any other button.
    bool OnClick(const std::string& button);
    // Puts the choices into the form's texts.
    void Refresh();

    int Kind() const { return m_sex; }
    // The six looks as item ids, in the order of a character-list entry: hair, face, upper body, lower
    // body, hands, feet.
    void Looks(WORD look[6]) const;
    // UInterface::GetCharacterInfo during creation: every argument is an output.
    void GetInfo(char* name, BYTE* kind, WORD look[6], BYTE* v1, BYTE* v2, BYTE* v3, BYTE* v4, BYTE* job) const;

    // "creation" kind hair face coat pants.
    bool Value(const std::string& name, std::string* out) const override;

private:
    int m_sex = 0, m_hair = 1, m_face = 1, m_coat = 1, m_pants = 1;
};

}  // namespace gui
