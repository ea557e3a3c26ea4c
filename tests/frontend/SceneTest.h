// The login and selection scenes run in the test process, frame by frame: the client fixture of
// tests/support with a GUI double that also holds the character list and the creation form, the real
// network client talking to the test servers on a loopback address of the test's own, and the stage
// built from the staged packages and data.
#pragma once
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Common/Component.h"
#include "FrontendTest.h"
#include "base/Global.h"
#include "base/SceneBase.h"
#include "net/Client.h"
#include "scenes/Login_c.h"
#include "scenes/SelectCharacter.h"
#include "support/ClientFixture.h"
#include "support/Packages.h"
#include "support/Servers.h"

namespace frontend {

// The selection stage makes its light, camera and models from the staged packages.
inline ::testing::Environment* const g_pStagePackages =
    ::testing::AddGlobalTestEnvironment(new support::StagePackages({"Graphics", "Graphics3D", "Camera"}));

// The GUI as the scenes see it: it records every call, hands out the player's events, gives the texts of
// its controls from a table, and keeps the character list and the creation form the way the real GUI
// does, so that the stage can build its slots from them. It answers GetSelectedSlot -1 unless scripted.
class ScreenGui : public support::PlayerGui {
public:
    struct Slot {
        bool used = false;
        std::string name;
        int kind = 0;
        BYTE job = 0;
        WORD look[6] = {};
    };

    ScreenGui() { Returns("GetSelectedSlot", -1); }

    void SetMode(const char* m) override {
        PlayerGui::SetMode(m);
        mode = m;
    }
    const char* GetControlText(const char* control) override {
        PlayerGui::GetControlText(control);
        auto found = texts.find(control);
        return found == texts.end() ? "" : found->second.c_str();
    }
    void ClearCharacterList() override {
        PlayerGui::ClearCharacterList();
        for (Slot& s : slots) s = Slot();
    }
    void SetCharacterSlot(const char* name, DWORD total, DWORD b, DWORD a, DWORD c, DWORD d, BYTE v1, WORD look1,
                          WORD look2, WORD look4, WORD look5, WORD look7, WORD look6, BYTE v2, BYTE slot) override {
        PlayerGui::SetCharacterSlot(name, total, b, a, c, d, v1, look1, look2, look4, look5, look7, look6, v2, slot);
        if (slot < 3) {
            Slot& s = slots[slot];
            s.used = true;
            s.name = name;
            s.kind = v1;
            s.job = v2;
            const WORD looks[6] = {look1, look2, look4, look5, look7, look6};
            std::copy(looks, looks + 6, s.look);
        }
    }
    void RemoveCharacterSlot(int slot) override {
        PlayerGui::RemoveCharacterSlot(slot);
        if (slot >= 0 && slot < 3) slots[slot] = Slot();
    }
    void GetCharacterParts(int slot, int* used, int* kind, char names[6][64]) override {
        PlayerGui::GetCharacterParts(slot, used, kind, names);
        const bool inRange = slot >= 0 && slot < 3;
        *used = inRange && slots[slot].used;
        *kind = inRange && slots[slot].used ? slots[slot].kind : formKind;
        // Catalogue-named parts of the staged bodies (hair, face, upper, lower, hands, feet), with a
        // hair digit, face and clothes that differ from slot to slot.
        const unsigned v = static_cast<unsigned>(slot) % 3;
        const std::string parts[6] = {"hr_a" + std::to_string(v) + "01", "fc_a00" + std::to_string(1 + v % 2),
                                      v == 1 ? "up_b001" : "up_a000", v == 2 ? "lo_b001" : "lo_a000",
                                      "hd_a000", "ft_a000"};
        for (int i = 0; i < 6; ++i) std::snprintf(names[i], 64, "%s_%s_1.mod", *kind ? "fe" : "ma", parts[i].c_str());
    }
    void GetCharacterInfo(char* name, BYTE* kind, WORD look[6], BYTE* v1, BYTE* v2, BYTE* v3, BYTE* v4,
                          BYTE* job) override {
        PlayerGui::GetCharacterInfo(name, kind, look, v1, v2, v3, v4, job);
        if (mode == "[CHARCREATE_MODE]") {
            std::snprintf(name, 256, "%s", formName.c_str());
            *kind = static_cast<BYTE>(formKind);
            for (int i = 0; i < 6; ++i) look[i] = formLook[i];
            *v1 = formValue[0];
            *v2 = formValue[1];
            *v3 = formValue[2];
            *v4 = formValue[3];
            *job = 9;
            return;
        }
        for (const Slot& s : slots)
            if (s.used && s.name == name) {
                *kind = static_cast<BYTE>(s.kind);
                for (int i = 0; i < 6; ++i) look[i] = s.look[i];
                *job = s.job;
            }
    }

    std::map<std::string, std::string> texts;
    std::string mode;
    Slot slots[3];
    std::string formName;
    int formKind = 0;
    WORD formLook[6] = {};
    BYTE formValue[4] = {};
};

// The login background as a double: a picture loads when its file is one of g_setPictures. Its calls
// are written with "sprite."; how many are alive is counted.
inline std::set<std::string> g_setPictures;
inline int g_nLiveSprites = 0;

class BackgroundSprite : public RecordingSprite {
public:
    BackgroundSprite() : RecordingSprite(support::Calls(), "sprite.") {
        _ComponentReference(this);
        ++g_nLiveSprites;
    }
    ~BackgroundSprite() override { --g_nLiveSprites; }
    BOOL Load(const char* file, int width, int height, int flags) override {
        RecordingSprite::Load(file, width, height, flags);
        return g_setPictures.count(file) ? 1 : 0;
    }
};
inline IComponent* MakeBackgroundSprite() { return new BackgroundSprite; }
inline const ComponentInfo g_aBackgroundSprite[] = {{"Sprite", MakeBackgroundSprite}, {nullptr, nullptr}};

inline DWORD g_dwFakeTick = 0;
inline DWORD FakeTick() { return g_dwFakeTick; }
inline std::vector<DWORD> g_vecSleeps;
inline void RecordSleep(DWORD ms) { g_vecSleeps.push_back(ms); }

// The client fixture with the test servers on the client's ports (m_testServer), the GUI above as g_pGUI,
// a scene that draws, the stage's data folders linked into the current folder, and the login's clock
// and the selection's last pause in the test's hands.
class SceneTest : public support::ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        // The stage reads its models, animations and camera files from here.
        ASSERT_TRUE(support::LinkStageData(m_folder->Path(), {"Object", "Body"}));
        m_address = support::StartOnClientPorts(m_testServer);
        ASSERT_FALSE(m_address.empty());
        g_strLoginServer = m_address;
        g_strGameServer[0] = m_address;
        g_btServerIndex = 0;
        g_strSession1 = "first-string";
        g_strSession2 = "second-string";
        g_pGUI = &m_gui;
        m_services->scene.Returns("BeginScene", 1);
        g_dwSelectKeepAliveTime = 0;
        g_bSelectShowDisconnect = 1;
        g_dwFakeTick = 0;
        g_vecSleeps.clear();
        CLogin::SetTickSource(FakeTick);
        CSelectCharacter::SetSleep(RecordSleep);
    }
    void TearDown() override {
        ClientFixture::TearDown();
        CLogin::SetTickSource(nullptr);
        CSelectCharacter::SetSleep(nullptr);
        m_testServer.Stop();
    }

    // A few frames, for things that must not happen.
    void Frames(int count, DWORD elapsed = 10) {
        for (int i = 0; i < count && m_nLastResult; ++i) {
            Frame(elapsed);
            std::this_thread::sleep_for(1ms);
        }
    }
    bool NextRequest(testserver::ServerKind kind, testserver::Request* request) {
        return m_testServer.WaitRequest(kind, request, 5000);
    }
    std::string ErrLog() const { return m_folder->ErrLog(); }
    // The message boxes shown so far: "MessageBox(text,id,kind)", a box without id "null".
    std::vector<std::string> Boxes() const { return m_log.Starting("MessageBox("); }

    std::string m_address;
    testserver::TestServer m_testServer;
    ScreenGui m_gui;
};

}  // namespace frontend
