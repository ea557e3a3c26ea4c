// Shared by the fuzzers over the login and selection scenes' frames: the services as stubs that let a
// scene start (pictures and models load, drawing begins), a GUI that keeps the listed slots and hands
// out the events the input asks for, listeners on the scenes' own ports, and the hand-over of the
// scene's connection to a socket pair the input is written into.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "Common/Component.h"
#include "Platform/Socket.h"
#include "ServiceStubs.h"
#include "base/Global.h"
#include "base/SceneBase.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzSupport.h"
#include "net/Client.h"
#include "net/Protocol.h"

namespace SceneFuzz {

template <class Stub>
class Counted : public Stub {
public:
    Counted() { _ComponentReference(this); }
};

class LoadedSprite : public StubSprite {
public:
    BOOL Load(const char*, int, int, int) override { return 1; }
};

class LoadedModel : public StubModel {
public:
    BOOL Load(const char*, const char*) override { return 1; }
    BOOL LoadAnimation(const char*, const char*) override { return 1; }
};

class LoadedAnimation : public StubAnimation {
public:
    BOOL Load(const char*) override { return 1; }
    DWORD GetHandle() override { return 1; }
};

class LoadedAnimationMgr : public StubAnimationMgr {
public:
    AnimRecord* Load(const char*, const char*) override {
        m_records.push_back({1, 231, 231, 1});
        return &m_records.back();
    }

private:
    std::deque<AnimRecord> m_records;
};

class DrawingScene : public StubScene {
public:
    int BeginScene() override { return 1; }
};

// What the scenes read back from the GUI: texts in the boxes, the slots listed, the player's events.
class FuzzGui : public StubUInterface {
public:
    void Clear() {
        for (bool& used : m_used) used = false;
        m_events.clear();
    }
    void Queue(const char* name, int code, DWORD p1 = 0, DWORD p2 = 0) { m_events.push_back({name, code, p1, p2}); }

    BOOL PollEvent(char name[GUI_EVENT_NAME_SIZE], int* code, DWORD* p1, DWORD* p2) override {
        if (m_events.empty()) return 0;
        const Event e = m_events.front();
        m_events.pop_front();
        std::snprintf(name, GUI_EVENT_NAME_SIZE, "%s", e.name);
        *code = e.code;
        *p1 = e.p1;
        *p2 = e.p2;
        return 1;
    }
    const char* GetControlText(const char*) override { return "fuzz"; }
    void ClearCharacterList() override {
        for (bool& used : m_used) used = false;
    }
    void SetCharacterSlot(const char*, DWORD, DWORD, DWORD, DWORD, DWORD, BYTE, WORD, WORD, WORD, WORD, WORD, WORD,
                          BYTE, BYTE slot) override {
        if (slot < 3) m_used[slot] = true;
    }
    void RemoveCharacterSlot(int slot) override {
        if (slot >= 0 && slot < 3) m_used[slot] = false;
    }
    void GetCharacterParts(int slot, int* used, int* kind, char names[6][64]) override {
        const bool listed = slot >= 0 && slot < 3 && m_used[slot];
        *used = listed ? 1 : 0;
        *kind = slot;
        for (int i = 0; i < 6; ++i) std::snprintf(names[i], 64, "part%d.mod", i);
    }
    void GetCharacterInfo(char* name, BYTE* kind, WORD look[6], BYTE* v1, BYTE* v2, BYTE* v3, BYTE* v4,
                          BYTE* job) override {
        std::snprintf(name, 256, "fuzz");
        *kind = 1;
        for (int i = 0; i < 6; ++i) look[i] = static_cast<WORD>(i);
        *v1 = *v2 = *v3 = *v4 = *job = 0;
    }
    int GetSelectedSlot() override {
        for (int i = 0; i < 3; ++i)
            if (!m_used[i]) return i;
        return -1;
    }

private:
    struct Event {
        const char* name;
        int code;
        DWORD p1, p2;
    };
    bool m_used[3] = {};
    std::deque<Event> m_events;
};

inline IComponent* MakeSprite() { return new Counted<LoadedSprite>; }
inline IComponent* MakeModel() { return new Counted<LoadedModel>; }
inline IComponent* MakeAnimation() { return new Counted<LoadedAnimation>; }
inline IComponent* MakeAnimationMgr() { return new Counted<LoadedAnimationMgr>; }
inline IComponent* MakeLight() { return new Counted<StubLight>; }
inline IComponent* MakeCamera() { return new Counted<StubCamera>; }
inline IComponent* MakeRectangle() { return new Counted<StubRectangle>; }
inline IComponent* MakeSound() { return new Counted<StubSoundObject2D>; }
inline const ComponentInfo s_aComponents[] = {
    {"Sprite", MakeSprite},       {"Model", MakeModel},   {"Animation", MakeAnimation},
    {"AnimationMgr", MakeAnimationMgr}, {"Light", MakeLight}, {"Camera", MakeCamera},
    {"Rectangle", MakeRectangle}, {"SoundObject2D", MakeSound}, {nullptr, nullptr},
};

inline FuzzGui s_gui;
inline DrawingScene s_scene;
inline StubMediaPlayer s_media;
inline StubItemInfoMgr s_items;

// A loopback address of this process's own on which both ports listen (the scenes connect to their fixed
// ports); "" when none was free.
inline std::string Listen(Platform::SocketHandle* login, Platform::SocketHandle* game) {
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> octet(1, 254);
    for (int attempt = 0; attempt < 32; ++attempt) {
        const std::string address = "127." + std::to_string(octet(random)) + "." + std::to_string(octet(random)) +
                                    "." + std::to_string(octet(random));
        int bound = 0;
        *login = Platform::ListenTcp(address.c_str(), LOGIN_SERVER_PORT, &bound);
        if (*login == Platform::kNoSocket) continue;
        *game = Platform::ListenTcp(address.c_str(), GAME_SERVER_PORT, &bound);
        if (*game != Platform::kNoSocket) return address;
        Platform::CloseSocket(*login);
    }
    return "";
}

// The run folder, the services and the servers' address for both scenes. The selection stage reads its
// camera actions and fields of view from the staged "Object".
inline void Initialize(int* argc, char*** argv, const char* folder, Platform::SocketHandle* login,
                       Platform::SocketHandle* game) {
    FuzzFolder::Enter(argc, argv, folder);
    std::error_code ec;
    std::filesystem::create_directory_symlink(std::string(VD_STAGE) + "/Object", "Object", ec);
    AddComponent(s_aComponents);
    g_pGUI = &s_gui;
    g_pScene = &s_scene;
    g_pMediaPlayer = &s_media;
    g_pItemInfoMgr = &s_items;
    g_pInput = nullptr;
    g_pClient = new CClient;
    const std::string address = Listen(login, game);
    if (address.empty()) std::fprintf(stderr, "no loopback address with both ports free\n");
    g_strLoginServer = address;
    g_strGameServer[0] = address;
    g_btServerIndex = 0;
}

// The connection the scene made is taken by its listener and replaced by one end of a socket pair;
// false (and nothing to feed) when the scene did not connect.
inline bool TakeConnection(Platform::SocketHandle listener, Platform::SocketHandle* feed) {
    if (!g_pClient->IsConnected()) return false;
    const Platform::SocketHandle accepted = Platform::AcceptSocket(listener, 1000);
    if (accepted != Platform::kNoSocket) Platform::CloseSocket(accepted);
    Platform::SocketHandle pair[2];
    if (!Platform::CreateSocketPair(pair)) return false;
    Platform::SetSocketNonBlocking(pair[1]);
    if (!g_pClient->Attach(pair[0])) {
        Platform::CloseSocket(pair[1]);
        return false;
    }
    *feed = pair[1];
    return true;
}

// The input (size >= 1) as the scene receives it. Its control byte: bit 0 enciphers each well-formed
// frame's body first, bits 1-7 give the chunk length. Chunk after chunk goes into the feed, each followed
// by one frame of the scene whose time is the chunk's first input byte (as written, before enciphering)
// in 50 ms steps; beforeFrame (the chunk's last input byte, the frame time) runs first. Then one frame for
// what is still buffered and one of a closed connection. True while the scene goes on.
template <class BeforeFrame>
bool Run(CSceneBase& scene, Platform::SocketHandle feed, const uint8_t* data, size_t size, BeforeFrame beforeFrame) {
    const std::vector<uint8_t> bytes = FuzzSupport::Received(data, size);
    const uint8_t* plain = data + 1;
    const size_t chunk = 1 + (data[0] >> 1) * 53u;
    std::string next;
    int running = 1;
    for (size_t pos = 0; running && next.empty() && pos < bytes.size();) {
        const DWORD elapsed = static_cast<DWORD>(plain[pos]) * 50u;
        const size_t n = std::min(chunk, bytes.size() - pos);
        const int sent = Platform::SendSocket(feed, bytes.data() + pos, static_cast<int>(n));
        if (sent <= 0) break;
        pos += static_cast<size_t>(sent);
        beforeFrame(plain[pos - 1], elapsed);
        running = scene.Update(elapsed, &next);
    }
    if (running && next.empty()) running = scene.Update(16, &next);
    Platform::CloseSocket(feed);
    if (running && next.empty()) running = scene.Update(16, &next);
    return running && next.empty();
}

}  // namespace SceneFuzz
