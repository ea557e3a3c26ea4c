// The selection scene's conversation with the game server: the entry with the login strings, the
// character list, the own-character record, and the answers to the select, delete and create requests.
#include <cstring>
#include <string>

#include "net/Client.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/UInterface.h"
#include "app/ErrLog.h"
#include "app/Global.h"
#include "scenes/Login_c.h"
#include "scenes/SelectCharProduce.h"
#include "scenes/SelectCharacter.h"
#include "scenes/SelectCharacterTexts.h"

namespace {

struct ListEntry {
    char szName[256];
    DWORD dwA, dwB, dwC, dwD;
    BYTE btValue1;
    WORD awLook[7];
    BYTE btValue2;
    BYTE btSlot;
};

void ReadListEntry(Packet& packet, ListEntry* entry) {
    packet.ReadString(entry->szName);
    packet.ReadDword(entry->dwA).ReadDword(entry->dwB).ReadDword(entry->dwC).ReadDword(entry->dwD);
    packet.ReadByte(entry->btValue1);
    for (WORD& wLook : entry->awLook) packet.ReadWord(wLook);
    packet.ReadByte(entry->btValue2).ReadByte(entry->btSlot);
}

}  // namespace

void CSelectCharacter::ConnectGameServer() {
    if (!g_pClient) return;
    const std::string& strHost = g_strGameServer[g_btServerIndex % NUM_GAMESERVER];
    if (!g_pClient->Connect(strHost.c_str(), GAME_SERVER_PORT)) {
        if (g_pGUI) g_pGUI->MessageBox(SelectTexts::CANNOT_CONNECT, SelectTexts::BOX_ERROR, SelectTexts::BOX_OK);
        return;
    }
    // The hand-over strings stay in their globals for a later restart, and in no other buffer.
    Packet* pRequest = new Packet;
    pRequest->Begin(CS_GAME_LOGIN).WriteString(g_strSession1).WriteString(g_strSession2);
    SendRequest(*pRequest);
    ClearSecret(*pRequest);
    delete pRequest;
}

void CSelectCharacter::OnGameLoginResult() {
    BYTE btResult = 0;
    m_Packet.ReadByte(btResult);
    if (btResult == GAME_LOGIN_ACCEPTED) {
        Packet request;
        request.Begin(CS_CHARACTER_LIST_REQUEST);
        SendRequest(request);
    } else if (btResult == GAME_LOGIN_LOCKED) {
        if (g_pGUI) g_pGUI->MessageBox(SelectTexts::LOCKED_ACCOUNT, SelectTexts::BOX_ACCOUNTBLOCK, SelectTexts::BOX_OK);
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
        if (m_Packet.m_nReadPos >= m_Packet.GetSize()) {
            WriteErrLog("Character list ends after %d entries", i);
            break;
        }
        ListEntry entry{};
        ReadListEntry(m_Packet, &entry);
        if (std::strcmp(entry.szName, CHARACTER_SLOT_UNUSED) == 0) continue;
        bAnyCharacter = true;
        if (entry.btSlot >= NUM_CHARACTER_SLOT) {
            WriteErrLog("Character list entry for slot %d ignored", entry.btSlot);
            continue;
        }
        const WORD* l = entry.awLook;
        // Look 3 is not passed on, and looks 6 and 7 go in the order 7, 6.
        g_pGUI->SetCharacterSlot(entry.szName, entry.dwA + entry.dwB + entry.dwC + entry.dwD, entry.dwB, entry.dwA,
                                 entry.dwC, entry.dwD, entry.btValue1, l[0], l[1], l[3], l[4], l[6], l[5],
                                 entry.btValue2, entry.btSlot);
        BuildSlot(entry.btSlot, 0);
    }
    if (!bAnyCharacter) {
        BeginCreate();
        return;
    }
    SetProduce(Produce::MODE_SELECT);
    g_pGUI->SetMode(SelectTexts::CHARSELECT_MODE);
}

void CSelectCharacter::OnCharacterInfo() {
    char szName[256] = {};
    BYTE btKind = 0;
    DWORD adwHP[2] = {};
    m_Packet.ReadString(szName).ReadByte(btKind).ReadDword(g_dwMyID).ReadDword(adwHP[0]).ReadDword(adwHP[1]);
    m_Packet.ReadDword(g_dwMyMP).ReadDword(g_dwMyMaxMP);
    for (WORD& w : g_awMyTypeValue) m_Packet.ReadWord(w);
    for (WORD& w : g_awMyClassLevel) m_Packet.ReadWord(w);
    for (ClassExp& exp : g_aMyClassExp) m_Packet.ReadDword(exp.dwExp);
    for (ClassExp& exp : g_aMyClassExp) m_Packet.ReadDword(exp.dwExpMax);
    m_Packet.ReadDword(g_dwMyInfo1).ReadWord(g_wMyVehicle).ReadByte(g_btMySpeed).ReadDword(g_dwMyCha);
    m_Packet.ReadByte(g_btMyJob).ReadDword(g_dwMyGuildID).ReadDword(g_dwMyInfo2);
    g_btMyKind = btKind;
    if (g_pdwMyHP) {
        g_pdwMyHP[0] = adwHP[0];
        g_pdwMyHP[1] = adwHP[1];
    }
    g_strMyName = szName;

    if (!g_pGUI) return;
    // The GUI fills the kind and looks from the character's list entry.
    BYTE abtUnused[4] = {};
    BYTE btJob = 0;
    g_pGUI->GetCharacterInfo(szName, &g_btMyKind, g_awMyLook, &abtUnused[0], &abtUnused[1], &abtUnused[2],
                             &abtUnused[3], &btJob);
    g_pGUI->SetJob(btJob);
}

void CSelectCharacter::OnEnterGame() {
    m_bEnterGame = 1;
    // The catalogue start-up made; making another here would never be given back.
    ItemInfoMgr* pItemInfoMgr = g_pItemInfoMgr;
    LOG_ASSERT(pItemInfoMgr);
    if (pItemInfoMgr) pItemInfoMgr->SetKind(g_btMyKind);
}

void CSelectCharacter::OnCharacterCreateMode() {
    if (g_pGUI) g_pGUI->SetMode(SelectTexts::CHARCREATE_MODE);
}

void CSelectCharacter::OnCreateCharacterResult() {
    BYTE btResult = 0;
    m_Packet.ReadByte(btResult);
    if (btResult == CREATE_REFUSED) {
        // The network step then announces the lost connection.
        if (g_pClient) g_pClient->Close();
    } else if (btResult == CREATE_NAME_TAKEN) {
        if (g_pGUI) {
            g_pGUI->SetMode(SelectTexts::CHARCREATE_MODE);
            g_pGUI->MessageBox(SelectTexts::NAME_TAKEN, nullptr, SelectTexts::BOX_OK);
        }
    } else if (btResult == CREATE_DONE) {
        if (g_pGUI) g_pGUI->SetMode(SelectTexts::CHARSELECT_MODE);
        SetProduce(Produce::MODE_SELECT);
        if (m_apCharacter && m_nSelectedSlot >= 0 && m_nSelectedSlot < NUM_CHARACTER_SLOT)
            m_apCharacter[m_nSelectedSlot].m_vPosition = m_vSlotPos[m_nSelectedSlot];
        m_nSelectedSlot = -1;
        m_bMusicStopped = 0;
    }
    SetStandingRotations();
}

void CSelectCharacter::OnDeleteCharacterResult() {
    BYTE btResult = 0;
    m_Packet.ReadByte(btResult);
    if (btResult == DELETE_FAILED) {
        if (g_pGUI) g_pGUI->MessageBox(SelectTexts::DELETE_FAILED, nullptr, SelectTexts::BOX_OK);
        return;
    }
    if (btResult != DELETE_DONE) return;
    if (m_apCharacter && m_nSelectedSlot >= 0 && m_nSelectedSlot < NUM_CHARACTER_SLOT) {
        m_apCharacter[m_nSelectedSlot].ReleaseModels();
        if (g_pGUI) g_pGUI->RemoveCharacterSlot(m_nSelectedSlot);
    }
    if (CSelectCameraProduce* pCamera = SelectCamera()) {
        pCamera->m_bView = !pCamera->m_bView;
        pCamera->SetView();
    }
    if (g_pGUI) g_pGUI->SetMode(SelectTexts::CHARSELECT_MODE);
    m_nSelectedSlot = -1;
}

void CSelectCharacter::OnAlreadyConnected() {
    if (g_pGUI) g_pGUI->MessageBox(SelectTexts::ALREADY_CONNECTED, SelectTexts::BOX_ERROR, SelectTexts::BOX_OK);
}

void CSelectCharacter::OnAlreadyConnectedText() {
    char szText[256] = {};
    m_Packet.ReadString(szText);
    if (g_pGUI) g_pGUI->MessageBox(szText, SelectTexts::BOX_ALREADY_CONNECTED, SelectTexts::BOX_OK);
}

void CSelectCharacter::OnDeleteGuildMasterRefused() {
    if (g_pGUI) g_pGUI->MessageBox(SelectTexts::GUILD_MASTER, SelectTexts::BOX_MESSAGE, SelectTexts::BOX_OK);
}
