/*
 * Draws the server-select screen and turns mouse input into a page, an area and then a server. A
 * press on a tab or area marks it and drops the selected server; the release on an area hands it
 * to the list box and shows its rows. A press and release on a row then store that server's index
 * in g_nSelectedServer, which Draw reads to enable the start button. The list box only borrows the
 * area, so the server list must stay unchanged while the screen uses it.
 */
#include "launcher/ServerScreen.h"
#include <algorithm>
#include <string>
#include "Platform/Window.h"
#include "launcher/Element.h"
#include "launcher/LauncherLook.h"
#include "launcher/LauncherWindow.h"

// Release leaves this alone, so the choice outlives the screen; Load clears it through SelectPage.
int g_nSelectedServer = -1;

namespace {
// Texts sit 5 pixels below the top of their row or tab.
constexpr int kTabLabelDx = 25, kTabLabelDy = 5;
}  // namespace

// ---- the server rows

void CServerListBox::Load(Platform::FontId font) {
    m_hFont = font;
    m_back.Load(Skin::kServerList2);
    m_rows.Load(Skin::kRow);
}

void CServerListBox::Free() {
    m_back.Free();
    m_rows.Free();
}

void CServerListBox::SetArea(const CServerArea* area) {
    if (!area) return;
    m_pArea = area;
    m_nServers = static_cast<int>(area->m_servers.size());
    for (int i = 0; i < kRows; ++i) {
        auto it = area->m_servers.find(i);
        // Index 19 is the last one the client takes, so a server with index 20 gets a disabled
        // row. A row with no server stays normal, and clicking it clears the selection.
        bool reachable = it == area->m_servers.end() || it->second.m_nIndex < CServerList::kMostServers;
        m_anRowState[i] = reachable ? STATE_NORMAL : STATE_DISABLED;
    }
}

void CServerListBox::Draw(CCanvas& dc, bool shown) const {
    m_back.Draw(kBackAt.x, kBackAt.y, dc);
    if (!shown || !m_pArea) return;
    for (const auto& [position, server] : m_pArea->m_servers) {
        // The map is sorted by position, so the first one past row 9 ends the loop before it can
        // index past m_anRowState.
        if (position >= kRows) break;
        RECT r = RowRect(position);
        m_rows.Draw(m_anRowState[position], r.left, r.top, dc);
        POINT at = NameAt(position);
        dc.DrawText(m_hFont, at.x, at.y, server.m_strName, LauncherLook::kTextColour);
    }
}

BOOL CServerListBox::MouseDown(int x, int y) {
    for (int i = 0; i < kRows; ++i) {
        if (m_anRowState[i] != STATE_NORMAL || !PtInElement(RowRect(i), x, y)) continue;
        for (int& s : m_anRowState)
            if (s != STATE_DISABLED) s = STATE_NORMAL;
        m_anRowState[i] = STATE_PRESSED;
        return TRUE;
    }
    return FALSE;
}

void CServerListBox::MouseUp(int x, int y) {
    for (int i = 0; i < kRows; ++i) {
        if (m_anRowState[i] != STATE_PRESSED || !PtInElement(RowRect(i), x, y)) continue;
        g_nSelectedServer = -1;
        if (!m_pArea) return;
        auto it = m_pArea->m_servers.find(i);
        // The row only finds the server; what is stored is its index in the whole file, which may
        // be 13 for row 3 of a later area.
        if (it != m_pArea->m_servers.end()) g_nSelectedServer = it->second.m_nIndex;
        return;
    }
}

// ---- the screen

BOOL CServerScreen::Load() {
    if (!m_pList) return FALSE;
    m_dc.Attach(ViewRenderer());
    m_mainBack.Load(Skin::kMainBack);
    m_back.Load(Skin::kServerList);
    m_start.Load(Skin::kStart);
    m_cancel.Load(Skin::kCancel);
    m_rows.Load(Skin::kRow);
    m_tabs.Load(Skin::kTab);
    m_dc.SetBackground(m_mainBack.Handle());
    if (Platform::Renderer* r = m_dc.Renderer()) m_hFont = r->OpenFont(LauncherLook::kFontHeight);

    m_nStartState = STATE_DISABLED;
    m_nCancelState = STATE_NORMAL;
    m_nPages = m_pList->GetPageCount();
    for (int i = 0; i < kTabs; ++i) m_anTabState[i] = i < m_nPages ? STATE_NORMAL : STATE_DISABLED;

    m_pListBox = std::make_unique<CServerListBox>();
    m_pListBox->Load(m_hFont);
    if (g_hViewWnd) Platform::SetTimer(g_hViewWnd, kTimerId, kTimerMs);
    SelectPage(0);
    // SelectPage does not touch the tabs, so tab 0 is marked here, and only if page 0 exists.
    if (m_nPages > 0) m_anTabState[0] = STATE_PRESSED;
    return TRUE;
}

void CServerScreen::SelectPage(int page) {
    m_nPage = page;
    m_nAreas = m_pList ? m_pList->GetAreaCount(page) : 0;
    // The loops over m_nAreas index this vector, so the two must change together.
    m_areaStates.assign(static_cast<size_t>(m_nAreas), STATE_NORMAL);
    m_bListShown = false;
    g_nSelectedServer = -1;
}

BOOL CServerScreen::Draw() {
    // A held button keeps its pressed look; otherwise the state follows the selection on each
    // draw. Without a selection even a pressed button becomes disabled.
    if (m_nStartState != STATE_PRESSED) m_nStartState = g_nSelectedServer < 0 ? STATE_DISABLED : STATE_NORMAL;
    if (g_nSelectedServer < 0) m_nStartState = STATE_DISABLED;

    m_back.Draw(kBackAt.x, kBackAt.y, m_dc);
    for (int i = 0; i < m_nAreas; ++i) {
        RECT r = AreaRect(i);
        m_rows.Draw(m_areaStates[i], r.left, r.top, m_dc);
        if (const CServerArea* area = m_pList->GetArea(m_nPage, i)) {
            POINT at = AreaNameAt(i);
            m_dc.DrawText(m_hFont, at.x, at.y, area->m_strName, LauncherLook::kTextColour);
        }
    }
    for (int i = 0; i < kTabs; ++i) {
        RECT r = TabRect(i);
        m_tabs.Draw(m_anTabState[i], r.left, r.top, m_dc);
        uint32_t colour = i < m_nPages ? LauncherLook::kTextColour : LauncherLook::kGreyTextColour;
        m_dc.DrawText(m_hFont, r.left + kTabLabelDx, r.top + kTabLabelDy, std::to_string(i), colour);
    }
    m_start.Draw(m_nStartState, kStartRect.left, kStartRect.top, m_dc);
    m_cancel.Draw(m_nCancelState, kCancelRect.left, kCancelRect.top, m_dc);
    if (m_pListBox) m_pListBox->Draw(m_dc, m_bListShown);
    return m_dc.Show() ? TRUE : FALSE;
}

BOOL CServerScreen::MouseDown(int x, int y) {
    if (PressElement(&m_nCancelState, kCancelRect, x, y)) return TRUE;
    // Tests the selection, not m_nStartState, which catches up with it only at the next Draw.
    if (g_nSelectedServer >= 0 && PressElement(&m_nStartState, kStartRect, x, y)) return TRUE;
    for (int i = 0; i < kTabs; ++i) {
        // The current tab is pressed, not normal, so a click on it keeps the chosen area and
        // server.
        if (m_anTabState[i] != STATE_NORMAL || !PtInElement(TabRect(i), x, y)) continue;
        for (int k = 0; k < kTabs; ++k)
            if (k < m_nPages) m_anTabState[k] = STATE_NORMAL;
        m_anTabState[i] = STATE_PRESSED;
        SelectPage(i);
        return TRUE;
    }
    for (int i = 0; i < m_nAreas; ++i) {
        if (m_areaStates[i] != STATE_NORMAL || !PtInElement(AreaRect(i), x, y)) continue;
        std::fill(m_areaStates.begin(), m_areaStates.end(), STATE_NORMAL);
        m_areaStates[i] = STATE_PRESSED;
        g_nSelectedServer = -1;
        return TRUE;
    }
    if (m_bListShown && m_pListBox && m_pListBox->MouseDown(x, y)) return TRUE;
    return FALSE;
}

BYTE CServerScreen::MouseUp(int x, int y) {
    if (ReleaseElement(&m_nCancelState, kCancelRect, x, y)) return SERVER_ACTION_CANCEL;
    if (ReleaseElement(&m_nStartState, kStartRect, x, y)) return SERVER_ACTION_START;
    for (int i = 0; i < m_nAreas; ++i) {
        if (m_areaStates[i] == STATE_PRESSED && PtInElement(AreaRect(i), x, y)) {
            // SetArea leaves no row pressed, so the list box's MouseUp below cannot pick a server
            // from this same release.
            if (m_pListBox) m_pListBox->SetArea(m_pList->GetArea(m_nPage, i));
            m_bListShown = true;
        }
    }
    if (m_bListShown && m_pListBox) m_pListBox->MouseUp(x, y);
    return NO_ACTION;
}

void CServerScreen::Release() {
    if (m_pListBox) m_pListBox->Free();
    m_pListBox.reset();
    m_areaStates.clear();
    m_nAreas = 0;
    m_dc.Clear();
    // The canvas gives up the background handle before m_mainBack frees it.
    m_dc.SetBackground(0);
    for (CBitmapImage* b : {&m_mainBack, &m_back}) b->Free();
    for (CStateSkins* b : {&m_start, &m_cancel, &m_rows, &m_tabs}) b->Free();
}
