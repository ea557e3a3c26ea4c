// The selection scene's conversation with the game server: the entry with the login strings, the
// character list, the own-character record, and the answers to the select, delete and create requests.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "net/Client.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/UInterface.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "base/SharedTexts.h"
#include "net/Messages.h"
#include "net/Requests.h"
#include "scenes/SelectCharProduce.h"
#include "scenes/SelectCharacter.h"
#include "scenes/SelectCharacterTexts.h"

void CSelectCharacter::ConnectGameServer() {
    if (!g_pClient) return;
    // The remainder keeps the index inside the server table even when g_btServerIndex is larger
    // than the table.
    const std::string& strHost = g_strGameServer[g_btServerIndex % NUM_GAMESERVER];
    // On failure no login is sent and the scene goes on without a connection.
    if (!g_pClient->Connect(strHost.c_str(), GAME_SERVER_PORT)) {
        if (g_pGUI) g_pGUI->MessageBox(SharedTexts::CANNOT_CONNECT, SelectTexts::BOX_ERROR, MSGBOX_OK);
        return;
    }
    // The hand-over strings stay in their globals for a later restart, and in no other buffer.
    SendGameLogin(g_strSession1, g_strSession2);
}

// Accepted leads to the list request, whose answer OnCharacterList shows. A locked account only
// brings up its box and leaves the scene running, while any other result ends the program through
// m_bFatal.
void CSelectCharacter::OnGameLoginResult() {
    ResultMsg m{};
    ReadResult(m_Packet, m);
    if (m.btResult == GAME_LOGIN_ACCEPTED) {
        SendCharacterListRequest();
    } else if (m.btResult == GAME_LOGIN_LOCKED) {
        if (g_pGUI) g_pGUI->MessageBox(SelectTexts::LOCKED_ACCOUNT, SelectTexts::BOX_ACCOUNTBLOCK, MSGBOX_OK);
    } else {
        m_bFatal = 1;
    }
}

void CSelectCharacter::OnCharacterList() {
    LOG_ASSERT(g_pGUI);
    LOG_ASSERT(m_apCharacter);
    if (!g_pGUI) return;
    g_pGUI->ClearCharacterList();
    bool bAnyCharacter = false;
    for (int i = 0; i < NUM_CHARACTER_SLOT; ++i) {
        // A short list is no error for the entries before its end: they stay shown, and the steps
        // after the loop still run.
        if (m_Packet.AtEnd()) {
            WriteErrLog("Character list ends after %d entries", i);
            break;
        }
        CharacterListEntry entry{};
        ReadCharacterListEntry(m_Packet, entry);
        // An unused slot is sent as an entry with a marker name, so the whole entry must be read
        // before it can be skipped; otherwise the next read would start in the wrong place.
        if (std::strcmp(entry.szName, CHARACTER_SLOT_UNUSED) == 0) continue;
        // Set before the slot check, so a list whose only character has a bad slot number still
        // opens the selection and not the creation.
        bAnyCharacter = true;
        if (entry.btSlot >= NUM_CHARACTER_SLOT) {
            WriteErrLog("Character list entry for slot %d ignored", entry.btSlot);
            continue;
        }
        ShowListEntry(entry);
    }
    // A player without characters goes straight to the walk. BeginCreate sets the producer and the
    // GUI mode itself, hence the return.
    if (!bAnyCharacter) {
        BeginCreate();
        return;
    }
    SetProduce(Produce::MODE_SELECT);
    g_pGUI->SetMode(SelectTexts::CHARSELECT_MODE);
}

void CSelectCharacter::ShowListEntry(const CharacterListEntry& entry) {
    const WORD* l = entry.awLook;
    // Look 3 is not passed on, and looks 6 and 7 go in the order 7, 6.
    g_pGUI->SetCharacterSlot(entry.szName, entry.dwA + entry.dwB + entry.dwC + entry.dwD, entry.dwB, entry.dwA,
                             entry.dwC, entry.dwD, entry.btValue1, l[0], l[1], l[3], l[4], l[6], l[5], entry.btValue2,
                             entry.btSlot);
    BuildSlot(entry.btSlot, 0);
}

void CSelectCharacter::OnCharacterInfo() {
    CharacterInfoMsg m{};
    ReadCharacterInfo(m_Packet, m);
    // Must come before ShowOwnCharacter, which passes g_btMyKind to the GUI to be filled and would
    // otherwise have its result overwritten by the message.
    SetOwnCharacter(m);
    ShowOwnCharacter(m);
}

void CSelectCharacter::SetOwnCharacter(const CharacterInfoMsg& m) {
    g_btMyKind = m.btKind;
    g_dwMyID = m.dwID;
    // Writes into the HP pair that the scene's constructor set up, not into separate globals, so
    // the game scene reads the same numbers.
    if (g_pdwMyHP) {
        g_pdwMyHP[0] = m.dwHP;
        g_pdwMyHP[1] = m.dwMaxHP;
    }
    g_dwMyMP = m.dwMP;
    g_dwMyMaxMP = m.dwMaxMP;
    std::copy(std::begin(m.awTypeValue), std::end(m.awTypeValue), g_awMyTypeValue);
    std::copy(std::begin(m.awClassLevel), std::end(m.awClassLevel), g_awMyClassLevel);
    for (int i = 0; i < 4; ++i) g_aMyClassExp[i] = {m.adwExp[i], m.adwExpMax[i]};
    g_dwMyInfo1 = m.dwInfo1;
    g_wMyVehicle = m.wVehicle;
    g_btMySpeed = m.btSpeed;
    g_dwMyCha = m.dwCha;
    g_btMyJob = m.btJob;
    g_dwMyGuildID = m.dwGuildID;
    g_dwMyInfo2 = m.dwInfo2;
    g_strMyName = m.szName;
}

void CSelectCharacter::ShowOwnCharacter(const CharacterInfoMsg& m) {
    if (!g_pGUI) return;
    // The GUI fills the kind and looks from the character's list entry.
    char szName[MESSAGE_TEXT_SIZE];
    // The message is const and the GUI call takes a writable name buffer, so the name is copied.
    // The copy takes MESSAGE_TEXT_SIZE bytes, so m.szName must be at least that large.
    std::memcpy(szName, m.szName, sizeof szName);
    // The call has to be given these four places, but their values are not used here.
    BYTE abtUnused[4] = {};
    BYTE btJob = 0;
    g_pGUI->GetCharacterInfo(szName, &g_btMyKind, g_awMyLook, &abtUnused[0], &abtUnused[1], &abtUnused[2],
                             &abtUnused[3], &btJob);
    g_pGUI->SetJob(btJob);
}

void CSelectCharacter::OnEnterGame() {
    // Stops the frame loop in ProcessNetwork after this packet and makes Update name the game
    // scene.
    m_bEnterGame = 1;
    // The catalogue start-up made; making another here would never be given back.
    ItemInfoMgr* pItemInfoMgr = g_pItemInfoMgr;
    LOG_ASSERT(pItemInfoMgr);
    // Uses the kind left by SC_CHARACTER_INFO, so that message has to be handled before this one.
    if (pItemInfoMgr) pItemInfoMgr->SetKind(g_btMyKind);
}

void CSelectCharacter::OnCharacterCreateMode() {
    if (g_pGUI) g_pGUI->SetMode(SelectTexts::CHARCREATE_MODE);
}

// Acts on three results: refused closes the connection, a taken name returns to the form with the
// slot still selected, and done goes back to the selection.
void CSelectCharacter::OnCreateCharacterResult() {
    ResultMsg m{};
    ReadResult(m_Packet, m);
    if (m.btResult == CREATE_REFUSED) {
        // The network step then announces the lost connection.
        if (g_pClient) g_pClient->Close();
    } else if (m.btResult == CREATE_NAME_TAKEN) {
        if (g_pGUI) {
            g_pGUI->SetMode(SelectTexts::CHARCREATE_MODE);
            g_pGUI->MessageBox(SelectTexts::NAME_TAKEN, nullptr, MSGBOX_OK);
        }
    } else if (m.btResult == CREATE_DONE) {
        if (g_pGUI) g_pGUI->SetMode(SelectTexts::CHARSELECT_MODE);
        SetProduce(Produce::MODE_SELECT);
        // The new character stands at the creation place until now and moves to its slot's home.
        // This has to happen before m_nSelectedSlot is cleared.
        if (m_apCharacter && m_nSelectedSlot >= 0 && m_nSelectedSlot < NUM_CHARACTER_SLOT)
            m_apCharacter[m_nSelectedSlot].m_vPosition = m_vSlotPos[m_nSelectedSlot];
        m_nSelectedSlot = -1;
        m_bMusicStopped = 0;
    }
    // Runs after every result, also after one that matches no branch.
    SetStandingRotations();
}

void CSelectCharacter::OnDeleteCharacterResult() {
    ResultMsg m{};
    ReadResult(m_Packet, m);
    if (m.btResult == DELETE_FAILED) {
        if (g_pGUI) g_pGUI->MessageBox(SelectTexts::DELETE_FAILED, nullptr, MSGBOX_OK);
        // The slot stays highlighted, so the player can try again or enter with it.
        return;
    }
    if (m.btResult != DELETE_DONE) return;
    // The slot comes from m_nSelectedSlot and not from the answer, so the models and the GUI entry
    // removed are those of the slot highlighted when the answer arrives.
    if (m_apCharacter && m_nSelectedSlot >= 0 && m_nSelectedSlot < NUM_CHARACTER_SLOT) {
        m_apCharacter[m_nSelectedSlot].ReleaseModels();
        if (g_pGUI) g_pGUI->RemoveCharacterSlot(m_nSelectedSlot);
    }
    if (CSelectCameraProduce* pCamera = SelectCamera()) {
        // The same flip as in ReturnFromSlot: the camera leaves the slot that has just been
        // emptied.
        pCamera->m_bView = !pCamera->m_bView;
        pCamera->SetView();
    }
    if (g_pGUI) g_pGUI->SetMode(SelectTexts::CHARSELECT_MODE);
    m_nSelectedSlot = -1;
}

void CSelectCharacter::OnAlreadyConnected() {
    // Only informs the player: neither the connection nor the scene's flags are touched here.
    if (g_pGUI) g_pGUI->MessageBox(SharedTexts::ALREADY_CONNECTED, SelectTexts::BOX_ERROR, MSGBOX_OK);
}

void CSelectCharacter::OnAlreadyConnectedText() {
    TextMsg m{};
    ReadText(m_Packet, m);
    if (g_pGUI) g_pGUI->MessageBox(m.szText, SharedTexts::BOX_ALREADY_CONNECTED, MSGBOX_OK);
}

void CSelectCharacter::OnDeleteGuildMasterRefused() {
    // The string field is skipped: nothing of it is read.
    if (g_pGUI) g_pGUI->MessageBox(SelectTexts::GUILD_MASTER, SelectTexts::BOX_MESSAGE, MSGBOX_OK);
}
