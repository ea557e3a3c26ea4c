/*
 * Shows the patch worker's progress and turns clicks on three buttons into actions for the caller.
 * The worker's CPatchStatus is the shared state: it holds the texts, bar positions and button
 * states, which Draw reads as a copy and the mouse handlers alter through ChangeStatus. Load must
 * come first, since drawing and mouse input do nothing without a worker.
 */
#include "launcher/PatchScreen.h"
#include "Platform/System.h"
#include "launcher/Element.h"
#include "launcher/LauncherLook.h"
#include "launcher/LauncherSound.h"
#include "launcher/LauncherTexts.h"
#include "launcher/LauncherWindow.h"
#include "launcher/WebBrowser.h"

CPatchScreen::CPatchScreen(Config config) : m_config(std::move(config)) {}

CPatchScreen::~CPatchScreen() { Release(); }

BOOL CPatchScreen::Load() {
    // Attached before anything else because the font below is opened through this canvas's
    // renderer; without a renderer m_hFont stays 0.
    m_dc.Attach(ViewRenderer());
    m_mainBack.Load(Skin::kMainBack);
    m_patchBack.Load(Skin::kPatchBack);
    m_patch.Load(Skin::kPatch);
    m_start.Load(Skin::kStart);
    m_cancel.Load(Skin::kCancel);
    m_setup.Load(Skin::kSetup);
    m_dc.SetBackground(m_mainBack.Handle());
    if (Platform::Renderer* r = m_dc.Renderer()) m_hFont = r->OpenFont(LauncherLook::kFontHeight);
    m_fileBar.Init(LauncherLook::kBarLength, LauncherLook::kBarThickness);
    m_totalBar.Init(LauncherLook::kBarLength, LauncherLook::kBarThickness);

    CPatchWorker::Config wc;
    wc.baseUrl = m_config.baseUrl;
    wc.installFolder = m_config.installFolder;
    wc.window = g_hViewWnd;
    wc.reportWaitMs = m_config.reportWaitMs;
    wc.musicDllSize = m_config.musicDllSize;
    wc.http = m_config.http;
    m_pWorker = std::make_unique<CPatchWorker>(wc);
    // The button states are set before the worker starts, so they cannot overwrite what it reports
    // later.
    m_pWorker->ChangeStatus([](CPatchStatus& s) {
        s.m_nStartState = STATE_DISABLED;
        s.m_nCancelState = STATE_NORMAL;
        s.m_nSetupState = STATE_DISABLED;
    });
    return m_pWorker->Start() ? TRUE : FALSE;
}

BOOL CPatchScreen::Draw() {
    if (!m_pWorker) return FALSE;
    // One copy serves the whole frame, so the buttons, bars and texts drawn together belong to the
    // same moment.
    CPatchStatus s = m_pWorker->GetStatus();
    m_patchBack.Draw(kPatchBackAt.x, kPatchBackAt.y, m_dc);
    m_patch.Draw(kPatchAt.x, kPatchAt.y, m_dc);
    m_start.Draw(s.m_nStartState, kStartRect.left, kStartRect.top, m_dc);
    m_setup.Draw(s.m_nSetupState, kSetupRect.left, kSetupRect.top, m_dc);
    m_cancel.Draw(s.m_nCancelState, kCancelRect.left, kCancelRect.top, m_dc);
    if (m_pBrowser) m_pBrowser->Draw(m_dc);
    m_fileBar.SetMax(s.m_fileBar.m_nMax);
    m_fileBar.SetPos(s.m_fileBar.m_nPos);
    m_totalBar.SetMax(s.m_totalBar.m_nMax);
    m_totalBar.SetPos(s.m_totalBar.m_nPos);
    m_fileBar.Draw(kFileBarAt.x, kFileBarAt.y, m_dc);
    m_totalBar.Draw(kTotalBarAt.x, kTotalBarAt.y, m_dc);
    m_dc.DrawText(m_hFont, kStatus1At.x, kStatus1At.y, s.m_strStatus1, LauncherLook::kTextColour);
    m_dc.DrawText(m_hFont, kStatus2At.x, kStatus2At.y, s.m_strStatus2, LauncherLook::kTextColour);
    return m_dc.Show() ? TRUE : FALSE;
}

BOOL CPatchScreen::MouseDown(int x, int y) {
    if (!m_pWorker) return FALSE;
    bool taken = false;
    m_pWorker->ChangeStatus([&](CPatchStatus& s) {
        // The || stops at the first button that takes the press, so one click presses at most one.
        taken = PressElement(&s.m_nCancelState, kCancelRect, x, y) || PressElement(&s.m_nStartState, kStartRect, x, y) ||
                PressElement(&s.m_nSetupState, kSetupRect, x, y);
    });
    return taken ? TRUE : FALSE;
}

// Blocks the caller for reportWaitMs, one second by default, and plays the sound only after that.
// Needs a worker, which MouseUp has checked.
void CPatchScreen::Acknowledge(const char* text) {
    m_pWorker->Report(text);
    Platform::Sleep(m_config.reportWaitMs);
    PlaySoundFile(kSoundButton);
}

BYTE CPatchScreen::MouseUp(int x, int y) {
    if (!m_pWorker) return NO_ACTION;
    enum { NONE, CANCEL, START, SETUP } pressed = NONE;
    bool inside = false;
    // Only notes which button was pressed and whether the release fell inside it. The action
    // follows after ChangeStatus has returned, so the wait in Acknowledge does not run inside the
    // status change.
    m_pWorker->ChangeStatus([&](CPatchStatus& s) {
        if (s.m_nCancelState == STATE_PRESSED) {
            pressed = CANCEL;
            inside = PtInElement(kCancelRect, x, y);
            // Cancel stays pressed through its wait; the worker's cancel gives it back.
            if (!inside) s.m_nCancelState = STATE_NORMAL;
        } else if (s.m_nStartState == STATE_PRESSED) {
            pressed = START;
            inside = PtInElement(kStartRect, x, y);
            if (!inside && s.m_bSucceeded) s.m_nStartState = STATE_NORMAL;
        } else if (s.m_nSetupState == STATE_PRESSED) {
            pressed = SETUP;
            inside = PtInElement(kSetupRect, x, y);
            if (!inside && s.m_bSucceeded) s.m_nSetupState = STATE_NORMAL;
        }
    });
    if (!inside) return NO_ACTION;
    switch (pressed) {
    case CANCEL: m_pWorker->Cancel(); return PATCH_ACTION_CANCEL;
    case START:
        Acknowledge(LauncherText::kStartGame);
        // Set back only after Acknowledge, so the button looks pressed throughout the wait.
        m_pWorker->ChangeStatus([](CPatchStatus& s) { s.m_nStartState = STATE_NORMAL; });
        return PATCH_ACTION_START;
    case SETUP:
        Acknowledge(LauncherText::kVideoSetup);
        m_pWorker->ChangeStatus([](CPatchStatus& s) { s.m_nSetupState = STATE_NORMAL; });
        return PATCH_ACTION_SETUP;
    case NONE: break;
    }
    return NO_ACTION;
}

// Also called by the destructor, so it can run twice, or without a worker when Load was never
// called. The worker is stopped before the font handle, canvas and skins are given up.
void CPatchScreen::Release() {
    if (m_pWorker) m_pWorker->Stop();
    m_hFont = 0;  // fonts belong to the renderer, which keeps them for the program's life
    m_dc.Clear();
    m_dc.SetBackground(0);
    for (CBitmapImage* b : {&m_mainBack, &m_patchBack, &m_patch}) b->Free();
    for (CStateSkins* b : {&m_start, &m_cancel, &m_setup}) b->Free();
}
