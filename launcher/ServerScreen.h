// The server-select screen: up to 4 page tabs, the areas of the chosen page, the servers of the chosen
// area, and the start and cancel buttons.
#pragma once
#include <memory>
#include <vector>
#include "Platform/Render.h"
#include "launcher/BitmapImage.h"
#include "launcher/Canvas.h"
#include "launcher/Screen.h"
#include "launcher/ServerList.h"

// The selected server's index, -1 when none: what the hand-off gives the client.
extern int g_nSelectedServer;

// The server-select screen's actions.
enum : BYTE { SERVER_ACTION_CANCEL = 0, SERVER_ACTION_START = 1 };

class CServerListBox {
public:
    static constexpr int kRows = 10;
    static constexpr POINT kBackAt{533, 175};
    static constexpr RECT RowRect(int i) { return RECT{544, 192 + 30 * i, 670, 215 + 30 * i}; }
    static constexpr POINT NameAt(int i) { return POINT{583, 197 + 30 * i}; }

    void Load(Platform::FontId font);
    void Free();
    // Shows the area with every row back to normal; rows of servers the client cannot take stay disabled.
    // A null area changes nothing.
    void SetArea(const CServerArea* area);
    void Draw(CCanvas& dc, bool shown) const;
    BOOL MouseDown(int x, int y);
    void MouseUp(int x, int y);

    const CServerArea* Area() const { return m_pArea; }
    int RowState(int i) const { return m_anRowState[i]; }
    int ServerCount() const { return m_nServers; }

private:
    const CServerArea* m_pArea = nullptr;
    Platform::FontId m_hFont = 0;
    int m_anRowState[kRows] = {};
    int m_nServers = 0;
    CBitmapImage m_back;
    CStateSkins m_rows;
};

class CServerScreen : public CScreen {
public:
    static constexpr int kTabs = 4;
    static constexpr RECT kStartRect{300, 497, 375, 521};
    static constexpr RECT kCancelRect{400, 497, 475, 521};
    static constexpr POINT kBackAt{251, 107};
    static constexpr RECT TabRect(int i) { return RECT{255 + 70 * i, 454, 310 + 70 * i, 475}; }
    static constexpr RECT AreaRect(int i) { return RECT{324, 124 + 30 * i, 450, 158 + 30 * i}; }
    static constexpr POINT AreaNameAt(int i) { return POINT{368, 129 + 30 * i}; }
    static constexpr UINT kTimerId = 3;
    static constexpr UINT kTimerMs = 100;

    explicit CServerScreen(const CServerList* list) : m_pList(list) {}
    ~CServerScreen() override { Release(); }

    BOOL Load() override;
    BOOL Draw() override;
    BOOL MouseDown(int x, int y) override;
    BYTE MouseUp(int x, int y) override;
    void Release() override;
    void SelectPage(int page);

    int CurrentPage() const { return m_nPage; }
    int PageCount() const { return m_nPages; }
    int AreaCount() const { return m_nAreas; }
    int StartState() const { return m_nStartState; }
    int CancelState() const { return m_nCancelState; }
    int TabState(int i) const { return m_anTabState[i]; }
    int AreaState(int i) const { return m_areaStates[i]; }
    bool ListShown() const { return m_bListShown; }
    const CServerListBox* ListBox() const { return m_pListBox.get(); }
    const CCanvas& Canvas() const { return m_dc; }

private:
    const CServerList* m_pList;
    Platform::FontId m_hFont = 0;
    std::unique_ptr<CServerListBox> m_pListBox;
    CCanvas m_dc;
    CBitmapImage m_mainBack, m_back;
    CStateSkins m_start, m_cancel, m_rows, m_tabs;
    int m_nPage = 0;
    int m_nPages = 0;
    int m_nAreas = 0;
    int m_nStartState = 2;
    int m_nCancelState = 0;
    int m_anTabState[kTabs] = {2, 2, 2, 2};
    std::vector<int> m_areaStates;
    bool m_bListShown = false;
};
