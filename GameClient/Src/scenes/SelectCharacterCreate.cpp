// Creating a character inside the selection scene: the walk to the creation stage, the character
// rebuilt from the GUI's choices, turning and zooming, the create request and cancelling.
#include "Common/Interface/UInterface.h"
#include "base/Global.h"
#include "net/Requests.h"
#include "scenes/SelectCharProduce.h"
#include "scenes/SelectCharacter.h"
#include "base/SharedTexts.h"
#include "scenes/SelectCharacterTexts.h"

// Starts a creation in the slot the GUI has selected, not in m_nSelectedSlot, which is set from it
// here. Both the create button and an empty character list lead here.
void CSelectCharacter::BeginCreate() {
    if (!g_pGUI || !m_apCharacter) return;
    const int nSlot = g_pGUI->GetSelectedSlot();
    if (nSlot < 0 || nSlot >= NUM_CHARACTER_SLOT) return;
    // Moves the slot from its home to the creation place. CREATE_DONE puts it back from
    // m_vSlotPos.
    m_apCharacter[nSlot].m_vPosition = m_vCreatePos;
    BuildSlot(nSlot, 1);
    m_nSelectedSlot = nSlot;
    SetProduce(Produce::MODE_WALK);
    g_pGUI->SetMode(SharedTexts::NONE_MODE);
}

void CSelectCharacter::RebuildCreation() {
    if (m_nSelectedSlot < 0 || m_nSelectedSlot >= NUM_CHARACTER_SLOT) return;
    BuildSlot(m_nSelectedSlot, 1);
}

void CSelectCharacter::ZoomCreation(BOOL bIn) {
    if (!m_pProduce) return;
    // Field of view and camera state change together: zoomed is entry 1 with state 2, normal is
    // entry 2 with state 3.
    m_pProduce->SetFovEntry(bIn ? Produce::MAKE_FOV_ZOOMED : Produce::MAKE_FOV_NORMAL);
    m_pProduce->SetState(bIn ? Produce::MAKE_STATE_ZOOMED : Produce::MAKE_STATE_NORMAL);
}

void CSelectCharacter::CancelCreation() {
    if (m_nSelectedSlot < 0 || m_nSelectedSlot >= NUM_CHARACTER_SLOT || !m_apCharacter) return;
    // Needs the slot index, so it runs before m_nSelectedSlot is cleared below.
    m_apCharacter[m_nSelectedSlot].ReleaseModels();
    SetProduce(Produce::MODE_SELECT);
    if (g_pGUI) g_pGUI->SetMode(SelectTexts::CHARSELECT_MODE);
    m_nSelectedSlot = -1;
    ResetSlotAnimations();
    // Makes the next Update stop the media player once more.
    m_bMusicStopped = 0;
}

void CSelectCharacter::OnCreateCharacter() {
    if (!g_pGUI) return;
    CreateCharacterForm form{};
    BYTE* v = form.abtValue;
    g_pGUI->GetCharacterInfo(form.szName, &form.btKind, form.awLook, &v[0], &v[1], &v[2], &v[3], &form.btJob);
    // Guarantees a terminated name whatever the GUI wrote, at the cost of the last character if
    // the buffer was full.
    form.szName[sizeof form.szName - 1] = '\0';
    SendCreateCharacter(form);
}
