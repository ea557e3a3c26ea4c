// The installation's town (land0001 at noon) with a crowd of player characters walking back and forth
// across its square, all in view, the player among them (so that every name within reach is drawn, as
// in the game), headless on the offscreen driver: what the frame benchmarks draw.
#pragma once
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
#include "Common/Interface/Model.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/World.h"
#include "Platform/Window.h"
#include "base/Global.h"
#include "creatures/Character.h"
#include "data/CharacterState.h"

namespace town {

constexpr int WIDTH = 800, HEIGHT = 600, COLUMNS = 25;
constexpr DWORD FRAME_MS = 33;

inline double CpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

inline double WallMicros() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The machine's load when the figures were taken, for the report beside them.
inline double LoadAverage() {
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    return load;
}

inline LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Platform::DefWindowProc(hwnd, msg, wParam, lParam);
}

inline const ComponentInfo g_aKinds[] = {{"Character", CCharacter::Create}, {nullptr, nullptr}};

class TownCrowd {
public:
    static constexpr WORD HAIR = 10011, FACE = 10001, FACE_B = 10002, SHIRT = 2001, TROUSERS = 2002;
    static constexpr int FIRST_X = 238, FIRST_Y = 240;

    // The packages, window and World of the town in a folder of its own under TMPDIR; false (with a
    // line on stderr) when any part does not come up.
    bool Open(const char* name) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("VD_GL_DEBUG", "0", 0);
        m_folder = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        if (!mkdtemp(m_folder.data())) return Fail("no folder under TMPDIR");
        const std::filesystem::path stage(VD_STAGE_DIR);
        std::error_code error;
        for (const char* data : {"Body", "Equip", "Item", "Map", "Effect", "Object"})
            std::filesystem::create_directory_symlink(stage / data, std::filesystem::path(m_folder) / data, error);
        if (error) return Fail("the installation's data cannot be linked");
        std::filesystem::current_path(m_folder);
        SetComponentPackageFolder((stage / "Packages").c_str());
        for (const char* package : PACKAGES)
            if (!LoadComponentPackage(package)) return Fail(package);
        if (!Platform::InitVideo() || !Platform::RegisterClass(Platform::WindowClass{"VDTownBench", Proc, 0}))
            return Fail("video");
        window = Platform::CreateWindow("VDTownBench", "bench", WS_POPUP, 0, 0, WIDTH, HEIGHT);
        scene = MakeComponentAs<Scene>("Scene");
        if (!window || !scene || !scene->Init(window, WIDTH, HEIGHT, 0, 0)) return Fail("scene");
        g_pScene = scene;
        g_dwMyID = 0xFFFFFFFF;  // none of the crowd is the own character, which would report its walk
        m_items = MakeComponentAs<ItemInfoMgr>("ItemInfoMgr");
        g_pCharacterState = new CCharacterState;
        if (!m_items || !m_items->Load("Item/ItemInfo.dat") || !g_pCharacterState->Load("Body/Character.pkz"))
            return Fail("the catalogue or the motion table");
        AddComponent(g_aKinds);
        m_camera = MakeComponentAs<Camera>("Camera");
        world = MakeComponentAs<World>("World");
        if (!m_camera || !world) return Fail("camera or World");
        world->Init(scene, m_camera);
        if (!world->LoadMap("land0001", 0)) return Fail(world->GetLastLog());
        world->SetClock(12, 0, 60000);
        // The crowd on a grid of 25 x 20 cells, seen from above the south edge.
        const Vector3 centre(FIRST_X + COLUMNS / 2.0f, FIRST_Y + 10.0f, 0.0f);
        const Matrix4 view = Matrix4::LookAt(centre + Vector3(0, -22, 26), centre, Vector3(0, 0, 1));
        const Matrix4 projection = Matrix4::Perspective(1.0f, static_cast<float>(WIDTH) / HEIGHT, 1.0f, 200.0f);
        scene->SetViewProjection(view, projection, RECT{0, 0, WIDTH, HEIGHT});
        // The World draws the town around where the player stands.
        if (Terrain* terrain = world->GetTerrain()) terrain->SetViewPosition(centre);
        return true;
    }

    ~TownCrowd() {
        Leave();
        if (world) world->Release();
        ReleaseBoundBoxModels();
        if (m_camera) m_camera->Release();
        RemoveComponent(g_aKinds);
        if (m_items) m_items->Release();
        delete std::exchange(g_pCharacterState, nullptr);
        g_pScene = nullptr;
        if (scene) scene->Release();
        if (window) Platform::DestroyWindow(window);
        Platform::ShutdownVideo();
        for (auto it = std::rbegin(PACKAGES); it != std::rend(PACKAGES); ++it) UnloadComponentPackage(*it);
        if (!m_folder.empty()) {
            std::filesystem::current_path("/");
            std::error_code error;
            std::filesystem::remove_all(m_folder, error);
        }
    }

    // count characters, 25 to a row, from the square's corner, in looks kinds of looks (at most 16: the
    // kind, the face, which colours the hair, the shirt and the trousers; 2 gives the bare parts of both
    // kinds). They begin walking one after another over the first startFrames frames of Steer, each
    // over walk cells and back, or (walk 0) over a walk of its own, from 6 to 13 cells.
    void Enter(int count, int startFrames = 1, int looks = 2, int walk = 2) {
        for (int i = 0; i < count; ++i) {
            const int look = i % std::clamp(looks, 1, 16);
            InfoCharacter info;
            std::snprintf(info.szName, sizeof info.szName, "Walker%d", i);
            info.btKind = static_cast<BYTE>(look & 1);
            info.wLook = HAIR;
            info.wFace = look & 2 ? FACE_B : FACE;
            info.wUpper = look & 4 ? SHIRT : 0;
            info.wPart2 = look & 8 ? TROUSERS : 0;
            info.nX = FIRST_X + i % COLUMNS;
            info.nY = FIRST_Y + i / COLUMNS;
            info.btSpeed = 30;
            world->CreateCharacter(static_cast<DWORD>(i + 1), &info);
            if (ICreature* c = world->FindCharacter(static_cast<DWORD>(i + 1)))
                m_crowd.push_back({c, c->GetPosition(), static_cast<float>(walk > 0 ? walk : 6 + i * 5 % 8)});
        }
        m_entered = count;
        m_nStartFrames = std::max(1, startFrames);
        m_nSteered = 0;
        if (!m_crowd.empty()) g_pPlayer = m_crowd[m_crowd.size() / 2].c;  // in the middle of the square
    }

    void Leave() {
        g_pPlayer = nullptr;
        for (int i = 0; i < m_entered; ++i) world->RemoveCharacter(static_cast<DWORD>(i + 1));
        if (m_entered) world->Update(0);
        m_crowd.clear();
        m_entered = 0;
    }

    // Back and forth over two cells, turning round where each walk ends.
    void Steer() {
        ++m_nSteered;
        int i = 0;
        for (auto& [c, home, walk] : m_crowd)
            if (i++ % m_nStartFrames < m_nSteered && c->GetState() != CREATURE_MOVE) {
                const Vector3 there = (c->GetPosition() - home).Length() > 1.0f ? home : home + Vector3(walk, 0, 0);
                c->WalkTo(&there);
            }
    }

    // Each walker one update of its own, of 1 to 1000 ms, all of them apart: as walkers come into view at
    // moments of their own, each is then at a point of its walk of its own until it turns.
    void Stagger() {
        int i = 0;
        for (auto& walker : m_crowd) walker.c->Update(static_cast<DWORD>(1 + i++ * 389 % 1000));
    }

    // The body each walker is drawn with: its first part's file, its motion and time (the parts are
    // shared by the crowd: the motion is the walker's as GetPartModel hands the part out).
    template <class Body>
    std::vector<Body> Bodies() const {
        std::vector<Body> bodies;
        for (const auto& walker : m_crowd)
            for (UINT part = 0; part < 6; ++part)
                if (Model* model = walker.c->GetPartModel(part)) {
                    if (const AnimRecord* motion = model->GetAnimation())
                        bodies.push_back({model->GetFileName(), *motion, static_cast<DWORD>(walker.c->GetAnimTime())});
                    break;
                }
        return bodies;
    }

    int Walking() const {
        int walking = 0;
        for (const auto& walker : m_crowd) walking += walker.c->GetState() == CREATURE_MOVE;
        return walking;
    }

    HWND window = nullptr;
    Scene* scene = nullptr;
    World* world = nullptr;

private:
    static constexpr const char* PACKAGES[] = {"Graphics", "Graphics3D", "Scene", "ItemInfoMgr", "Camera", "World"};

    bool Fail(const char* what) {
        std::fprintf(stderr, "town: %s does not come up\n", what ? what : "?");
        return false;
    }

    std::string m_folder;
    ItemInfoMgr* m_items = nullptr;
    Camera* m_camera = nullptr;
    struct Walker {
        ICreature* c;
        Vector3 home;
        float walk;  // cells
    };
    std::vector<Walker> m_crowd;
    int m_entered = 0;
    int m_nStartFrames = 1, m_nSteered = 0;
};

}  // namespace town
