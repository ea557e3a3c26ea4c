// A test package: the six services start-up makes ("UInterface", "Input", "Scene", "SoundMgr",
// "MediaPlayer", "ItemInfoMgr"), each appending what is done to it to the file that VD_TEST_CALLLOG
// names, and refusing to be made or to start when VD_TEST_FAIL lists "<service>.make" or
// "<service>.<operation>" (comma-separated: gui.make, gui.create, gui.setdevice, input.make, input.init,
// scene.make, scene.init, sound.make, sound.init, media.make, media.init, item.make, item.init); and the
// first scenes' pictures ("Sprite"), which load and log nothing.
// The first Input::Update (the first scene's first frame) posts the quit message with the code that
// VD_TEST_EXIT_CODE gives (default 0), so that a run ends right after start-up.
// Built a second time as "TestMarker" without components, to show the order of loads and unloads, and a
// third time as "TestQuit" with only "Input", which takes the place of an installation's own input.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "Platform/Window.h"
#include "support/Stubs.h"

namespace {

void Log(const std::string& line) {
    const char* path = std::getenv("VD_TEST_CALLLOG");
    if (!path || !*path) return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

struct LoadLog {
    LoadLog() { Log(std::string("load ") + VD_TEST_PACKAGE_NAME); }
} s_loadLog;

#ifndef VD_TEST_NO_KINDS

bool Fails(const char* what) {
    const char* list = std::getenv("VD_TEST_FAIL");
    if (!list) return false;
    const std::string all = std::string(",") + list + ",";
    return all.find(std::string(",") + what + ",") != std::string::npos;
}

std::string Num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

template <class Base>
class Logged : public Base {
public:
    explicit Logged(const char* kind) : m_kind(kind) { Log(std::string("make ") + kind); }
    void Release() override {
        Log(std::string("release ") + m_kind);
        Base::Release();
    }

private:
    const char* m_kind;
};

class TestGUI : public Logged<StubUInterface> {
public:
    TestGUI() : Logged("UInterface") {}
    int Create(int width, int height, int flags) override {
        Log("UInterface.Create " + std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(flags));
        return !Fails("gui.create");
    }
    int SetDevice(HWND window, Input* input) override {
        Log(std::string("UInterface.SetDevice ") + (window ? "window" : "null") + " " + (input ? "input" : "null"));
        return !Fails("gui.setdevice");
    }
};

class TestInput : public Logged<StubInput> {
public:
    TestInput() : Logged("Input") {}
    int Init(HINSTANCE, HWND window, int flags) override {
        Log(std::string("Input.Init ") + (window ? "window " : "null ") + std::to_string(flags));
        return !Fails("input.init");
    }
    void SetMouseArea(int left, int top, int right, int bottom) override {
        Log("Input.SetMouseArea " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) +
            " " + std::to_string(bottom));
    }
    void Update() override {
        if (m_bQuitPosted) return;
        m_bQuitPosted = true;
        Log("Input.Update quit");
        const char* code = std::getenv("VD_TEST_EXIT_CODE");
        Platform::PostQuitMessage(code ? std::atoi(code) : 0);
    }

private:
    bool m_bQuitPosted = false;
};

class TestScene : public Logged<StubScene> {
public:
    TestScene() : Logged("Scene") {}
    int Init(HWND window, int width, int height, int bpp, BOOL fullScreen) override {
        Log(std::string("Scene.Init ") + (window ? "window " : "null ") + std::to_string(width) + " " +
            std::to_string(height) + " " + std::to_string(bpp) + " " + std::to_string(fullScreen));
        return !Fails("scene.init");
    }
    void SetOption(BYTE option) override { Log("Scene.SetOption " + std::to_string(option)); }
    void SetAmbientLight(float r, float g, float b) override {
        Log("Scene.SetAmbientLight " + Num(r) + " " + Num(g) + " " + Num(b));
    }
};

class TestSoundMgr : public Logged<StubSoundMgr> {
public:
    TestSoundMgr() : Logged("SoundMgr") {}
    int Init() override {
        Log("SoundMgr.Init");
        return !Fails("sound.init");
    }
    void SetListener(const Vector3& p, const Vector3& d) override {
        Log("SoundMgr.SetListener " + Num(p.x) + " " + Num(p.y) + " " + Num(p.z) + " " + Num(d.x) + " " + Num(d.y) +
            " " + Num(d.z));
    }
};

class TestMediaPlayer : public Logged<StubMediaPlayer> {
public:
    TestMediaPlayer() : Logged("MediaPlayer") {}
    int Init(HWND window) override {
        Log(std::string("MediaPlayer.Init ") + (window ? "window" : "null"));
        return !Fails("media.init");
    }
};

class TestItemInfoMgr : public Logged<StubItemInfoMgr> {
public:
    TestItemInfoMgr() : Logged("ItemInfoMgr") {}
    int Init() override {
        Log("ItemInfoMgr.Init");
        return !Fails("item.init");
    }
};

// The pictures the first scenes show: each loads, and nothing of it is logged.
class TestSprite : public StubSprite {
public:
    BOOL Load(const char*, int, int, int) override { return 1; }
    BOOL IsLoaded() override { return 1; }
};

template <class T>
IComponent* Make(const char* refusal) {
    if (Fails(refusal)) return nullptr;
    T* component = new (std::nothrow) T;
    if (component) _ComponentReference(component);
    return component;
}

#ifdef VD_TEST_ONLY_INPUT
const ComponentInfo s_aComponents[] = {
    {"Input", [] { return Make<TestInput>("input.make"); }},
    {nullptr, nullptr},
};
#else
const ComponentInfo s_aComponents[] = {
    {"UInterface", [] { return Make<TestGUI>("gui.make"); }},
    {"Input", [] { return Make<TestInput>("input.make"); }},
    {"Scene", [] { return Make<TestScene>("scene.make"); }},
    {"SoundMgr", [] { return Make<TestSoundMgr>("sound.make"); }},
    {"MediaPlayer", [] { return Make<TestMediaPlayer>("media.make"); }},
    {"ItemInfoMgr", [] { return Make<TestItemInfoMgr>("item.make"); }},
    {"Sprite", [] { return Make<TestSprite>("sprite.make"); }},
    {nullptr, nullptr},
};
#endif

#else

const ComponentInfo s_aComponents[] = {{nullptr, nullptr}};

#endif

void Unload() { Log(std::string("unload ") + VD_TEST_PACKAGE_NAME); }

}  // namespace

VD_DEFINE_PACKAGE(s_aComponents, Unload)
