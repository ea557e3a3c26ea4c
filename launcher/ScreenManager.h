// Holds both screens and knows which one is current.
#pragma once
#include <memory>
#include "launcher/PatchScreen.h"
#include "launcher/ServerScreen.h"

class CScreenManager {
public:
    CScreenManager(CPatchScreen::Config patchConfig, const CServerList* serverList)
        : m_patchConfig(std::move(patchConfig)), m_pServerList(serverList) {}
    ~CScreenManager() { Release(); }  // in Release's order

    // Makes and loads the patch screen (which starts the worker), then the server-select screen; 0 when
    // either fails. The patch screen becomes current.
    BOOL Load();
    void Release();
    BOOL Draw();
    BOOL MouseDown(int x, int y);
    BYTE MouseUp(int x, int y);
    // To the server-select screen (1) or back to the patch screen (0); both keep their state.
    int Toggle();

    bool OnServerScreen() const { return m_bServerScreen; }
    CPatchScreen* PatchScreen() const { return m_pPatchScreen.get(); }
    CServerScreen* ServerScreen() const { return m_pServerScreen.get(); }
    CScreen* Current() const { return m_pCurrent; }

private:
    CPatchScreen::Config m_patchConfig;
    const CServerList* m_pServerList;
    std::unique_ptr<CPatchScreen> m_pPatchScreen;
    std::unique_ptr<CServerScreen> m_pServerScreen;
    CScreen* m_pCurrent = nullptr;
    bool m_bServerScreen = false;
};
