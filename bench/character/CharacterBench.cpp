// 500 player characters of the installation (hair and face from the catalogue, the default parts, the
// motion table) walking back and forth across the town square of one World, all in view: the CPU time
// per frame of World::Update and of World::Render, which draws every character (Render, then
// RenderOverlay with its shadow and name), for 0 and for 500 characters, and the cost per character.
// Headless on the offscreen driver; the frame's rasterising (EndScene) is left out, it measures Mesa.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Common/Component.h"
#include "Common/Interface/Camera.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/World.h"
#include "Platform/Window.h"
#include "app/Global.h"
#include "creatures/Character.h"
#include "data/CharacterState.h"

namespace {

constexpr int WIDTH = 800, HEIGHT = 600, CHARACTERS = 500, COLUMNS = 25, FRAMES = 30, WARM_UP = 3;
constexpr DWORD FRAME_MS = 33;
constexpr WORD HAIR = 10011, FACE = 10001;
constexpr int FIRST_X = 238, FIRST_Y = 240;
constexpr double GOAL_PER_CHARACTER_US = 1.2;  // World::Update and World::Render of one walking character

double CpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return Platform::DefWindowProc(hwnd, msg, wParam, lParam); }

struct Timing {
    double update, render;
    int walking;
};

const ComponentInfo g_aKinds[] = {{"Character", CCharacter::Create}, {nullptr, nullptr}};

}  // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("VD_GL_DEBUG", "0", 0);
    // Under TMPDIR when it is set.
    std::string folder = (std::filesystem::temp_directory_path() / "vd-character-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    const std::filesystem::path stage(VD_STAGE_DIR);
    std::error_code error;
    for (const char* data : {"Body", "Equip", "Item", "Map", "Effect", "Object"})
        std::filesystem::create_directory_symlink(stage / data, std::filesystem::path(folder) / data, error);
    if (error) return 1;
    std::filesystem::current_path(folder);

    SetComponentPackageFolder((stage / "Packages").c_str());
    const char* packages[] = {"Graphics", "Graphics3D", "Scene", "ItemInfoMgr", "Camera", "World"};
    for (const char* package : packages)
        if (!LoadComponentPackage(package)) {
            std::fprintf(stderr, "package %s does not load\n", package);
            return 1;
        }
    if (!Platform::InitVideo() || !Platform::RegisterClass(Platform::WindowClass{"VDCharacterBench", Proc, 0})) return 1;
    HWND window = Platform::CreateWindow("VDCharacterBench", "bench", WS_POPUP, 0, 0, WIDTH, HEIGHT);
    Scene* scene = MakeComponentAs<Scene>("Scene");
    if (!window || !scene || !scene->Init(window, WIDTH, HEIGHT, 0, 0)) return 1;
    g_pScene = scene;
    g_dwMyID = 0xFFFFFFFF;  // none of the crowd is the player
    ItemInfoMgr* items = MakeComponentAs<ItemInfoMgr>("ItemInfoMgr");
    g_pCharacterState = new CCharacterState;
    if (!items || !items->Load("Item/ItemInfo.dat") || !g_pCharacterState->Load("Body/Character.pkz")) {
        std::fprintf(stderr, "the catalogue or the motion table does not load\n");
        return 1;
    }
    AddComponent(g_aKinds);
    Camera* camera = MakeComponentAs<Camera>("Camera");
    World* world = MakeComponentAs<World>("World");
    if (!camera || !world) return 1;
    world->Init(scene, camera);
    if (!world->LoadMap("land0001", 0)) {
        std::fprintf(stderr, "land0001: %s\n", world->GetLastLog());
        return 1;
    }
    world->SetClock(12, 0, 60000);
    // The crowd on a grid of 25 x 20 cells, seen from above the south edge.
    const Vector3 centre(FIRST_X + COLUMNS / 2.0f, FIRST_Y + CHARACTERS / COLUMNS / 2.0f, 0.0f);
    const Matrix4 view = Matrix4::LookAt(centre + Vector3(0, -22, 26), centre, Vector3(0, 0, 1));
    const Matrix4 projection = Matrix4::Perspective(1.0f, static_cast<float>(WIDTH) / HEIGHT, 1.0f, 200.0f);
    scene->SetViewProjection(view, projection, RECT{0, 0, WIDTH, HEIGHT});

    auto run = [&](int count) {
        std::vector<std::pair<ICreature*, Vector3>> crowd;
        for (int i = 0; i < count; ++i) {
            InfoCharacter info;
            std::snprintf(info.szName, sizeof info.szName, "Walker%d", i);
            info.btKind = static_cast<BYTE>(i % 2);
            info.wLook = HAIR;
            info.wFace = FACE;
            info.nX = FIRST_X + i % COLUMNS;
            info.nY = FIRST_Y + i / COLUMNS;
            info.btSpeed = 30;
            world->CreateCharacter(static_cast<DWORD>(i + 1), &info);
            if (ICreature* c = world->FindCharacter(static_cast<DWORD>(i + 1))) crowd.emplace_back(c, c->GetPosition());
        }
        std::vector<double> updates, renders;
        int walking = 0;
        for (int f = 0; f < FRAMES + WARM_UP; ++f) {
            // Back and forth over two cells, turning round where each walk ends.
            for (auto& [c, home] : crowd)
                if (c->GetState() != CREATURE_MOVE) {
                    const Vector3 there = (c->GetPosition() - home).Length() > 1.0f ? home : home + Vector3(2, 0, 0);
                    c->WalkTo(&there);
                }
            const double cpu0 = CpuMicros();
            world->Update(FRAME_MS);
            const double cpu1 = CpuMicros();
            if (!scene->BeginScene()) return Timing{0, 0, -1};
            world->Render();
            const double cpu2 = CpuMicros();
            scene->EndScene();
            walking = 0;
            for (auto& [c, home] : crowd) walking += c->GetState() == CREATURE_MOVE;
            if (f >= WARM_UP) {  // after the first frames have made what stays
                updates.push_back(cpu1 - cpu0);
                renders.push_back(cpu2 - cpu1);
            }
        }
        for (int i = 0; i < count; ++i) world->RemoveCharacter(static_cast<DWORD>(i + 1));
        world->Update(0);
        return Timing{Median(updates), Median(renders), walking};
    };
    const Timing none = run(0), all = run(CHARACTERS);
    std::printf("character_bench: %d characters in land0001, %d walking in the last frame, %dx%d offscreen\n",
                CHARACTERS, all.walking, WIDTH, HEIGHT);
    std::printf("  World::Update, CPU:  frame(0) %.1f us, frame(%d) %.1f us, per character %.3f us\n", none.update,
                CHARACTERS, all.update, (all.update - none.update) / CHARACTERS);
    std::printf("  World::Render, CPU:  frame(0) %.1f us, frame(%d) %.1f us, per character %.3f us\n", none.render,
                CHARACTERS, all.render, (all.render - none.render) / CHARACTERS);
    const double perCharacter = (all.update + all.render - none.update - none.render) / CHARACTERS;
    std::printf("  both, per character: %.3f us (goal < %.1f us: %s)\n", perCharacter, GOAL_PER_CHARACTER_US,
                perCharacter < GOAL_PER_CHARACTER_US ? "met" : "NOT met");

    world->Release();
    ReleaseBoundBoxModels();
    camera->Release();
    RemoveComponent(g_aKinds);
    items->Release();
    delete std::exchange(g_pCharacterState, nullptr);
    g_pScene = nullptr;
    scene->Release();
    Platform::DestroyWindow(window);
    Platform::ShutdownVideo();
    for (auto it = std::rbegin(packages); it != std::rend(packages); ++it) UnloadComponentPackage(*it);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return all.walking > 0 ? 0 : 1;
}
