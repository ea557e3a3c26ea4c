// The character list of the selection screen: three slots, the one the player highlighted, and the
// body-part model files of each slot's looks.
//
// Choices of this GUI: an entry's value 1 is the character's kind (0 male, other female), value 2 its
// job. Its six looks (list looks 1, 2, 4, 5, 7, 6) are item ids of the item catalogue, as the game reads
// them: the look chosen at creation (hair), the face, upper body, lower body, hands and feet (0 in the
// last four: the default part). Each names its item's male or female model, coloured by the face's
// digit the way the game's character names it. A look the catalogue does not know names nothing (an
// empty name) and is logged once.
#pragma once
#include <set>
#include <string>

#include "CreationForm.h"
#include "GameState.h"

namespace gui {

class CharacterList : public GameState {
public:
    static constexpr int kSlots = 3;

    explicit CharacterList(Toolkit& toolkit) : GameState(toolkit) {}

    void Clear();
    void SetSlot(const char* name, DWORD total, DWORD b, DWORD a, DWORD c, DWORD d, BYTE v1, WORD look1, WORD look2,
                 WORD look4, WORD look5, WORD look7, WORD look6, BYTE v2, BYTE slot);
    void RemoveSlot(int slot);
    GuiCharacterSlot Slot(int slot) const;
    // A used slot gives its own kind and looks; any other slot the creation form's.
    void GetParts(int slot, const CreationForm& form, int* used, int* kind, char names[6][64]) const;
    // During creation the form fills everything; otherwise name picks the entry whose kind, looks and job
    // are filled (values 0), and an unknown name fills nothing.
    void GetInfo(const CreationForm& form, char* name, BYTE* kind, WORD look[6], BYTE* v1, BYTE* v2, BYTE* v3,
                 BYTE* v4, BYTE* job) const;
    // The highlighted slot when it is empty, else the first empty one; -1 when all are used.
    int SelectedSlot() const;
    // A slot's button highlights it; false for any other button.
    bool OnClick(const std::string& button);
    void Unhighlight();
    // Puts the slots into the slot buttons and the highlighted character into the info texts.
    void Refresh();

    // "highlightedslot", "selectedslot".
    bool Value(const std::string& name, std::string* out) const override;

private:
    // The model files of six looks for a kind.
    void PartModels(int kind, const WORD looks[6], std::string models[6]) const;

    GuiCharacterSlot m_slots[kSlots];
    mutable std::set<WORD> m_unknownLooks;  // each logged once
    mutable bool m_bNoCatalogueLogged = false;
    int m_nHighlighted = -1;
};

}  // namespace gui
