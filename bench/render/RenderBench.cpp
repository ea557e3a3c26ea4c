// 500 characters walking, each of six body parts on one shared skeleton in 16 looks (the kind, four hairs
// and two coats), all in view, each at a pose of its own: the frame's CPU time spent in the drawing calls
// for 0 and for 500 characters and the cost per character, with each body drawn as the client draws a
// character (Model::RenderParts with its motion), beside the same frames' bare loop that samples each
// body's clip into its skeleton's palette (BarePoses.h), which no client can skip (the goal: at most 1.5
// times it); and with every part set and drawn on its own (SetTransform, SetAnimation, SetFrame,
// Render); then the whole frame with the software rasteriser's work, which measures Mesa more than us.
// Every frame counts, the first (which uploads the models) included.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "Common/Component.h"
#include "Common/Interface/AnimationMgr.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/Scene.h"
#include "Humanoid.h"
#include "Platform/Render.h"
#include "Platform/Window.h"
#include "bench/BarePoses.h"

namespace {

constexpr int WIDTH = 800, HEIGHT = 600, CREATURES = 500, FRAMES = 33, LOOKS = 16;
constexpr double GOAL = 1.5;  // the drawing calls of the crowd against the bare posing loop

double CpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double WallMicros() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double Mean(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size()); }

bool Save(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && static_cast<bool>(out);
}

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return Platform::DefWindowProc(hwnd, msg, wParam, lParam); }

struct Timing {
    double submit, frame, bare;
    int drawn;
};

// What a look (0 to 15) wears of a part: its kind is look & 1, its hair's look 1 to 4, its coat's 1 or 2.
int PartLook(int look, int part) {
    return part == humanoid::HAIR ? (look >> 1 & 3) + 1 : part == humanoid::COAT ? (look >> 3 & 1) + 1 : 1;
}

std::string PartFile(int look, int part) {
    return std::string("High/") + (look & 1 ? "w_" : "m_") + humanoid::PartName(static_cast<humanoid::Part>(part)) + "_" +
           std::to_string(PartLook(look, part)) + ".mod";
}

enum class Drawing { BODIES, PARTS };

}  // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("VD_GL_DEBUG", "0", 0);
    // Under TMPDIR when it is set.
    std::string folder = (std::filesystem::temp_directory_path() / "vd-render-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    std::filesystem::current_path(folder);
    bool written = Save("Body/Animation/walk.ani", gltf::Write(humanoid::Walk(24, 0.45f)));
    for (int look = 0; look < LOOKS; ++look)
        for (int p = 0; p < humanoid::PART_COUNT; ++p)
            written &= Save("Body/" + PartFile(look, p),
                            gltf::Write(humanoid::BodyPart(static_cast<humanoid::Part>(p), PartLook(look, p), look & 1)));
    if (!written) return 1;

    SetComponentPackageFolder((std::string(VD_STAGE_DIR) + "/Packages").c_str());
    for (const char* package : {"Graphics", "Graphics3D", "Scene"})
        if (!LoadComponentPackage(package)) {
            std::fprintf(stderr, "package %s does not load\n", package);
            return 1;
        }
    if (!Platform::InitVideo() || !Platform::RegisterClass(Platform::WindowClass{"VDRenderBench", Proc, 0})) return 1;
    HWND window = Platform::CreateWindow("VDRenderBench", "bench", WS_POPUP, 0, 0, WIDTH, HEIGHT);
    Scene* scene = MakeComponentAs<Scene>("Scene");
    if (!window || !scene || !scene->Init(window, WIDTH, HEIGHT, 0, 0)) return 1;
    scene->SetAmbientLight(0.5f, 0.5f, 0.5f);
    // The crowd on a grid of 25 x 20, seen from above the south edge.
    const Matrix4 view = Matrix4::LookAt(Vector3(0, -20, 26), Vector3(0, 4, 0), Vector3(0, 0, 1));
    const Matrix4 projection = Matrix4::Perspective(1.0f, static_cast<float>(WIDTH) / HEIGHT, 1.0f, 200.0f);
    scene->SetViewProjection(view, projection, RECT{0, 0, WIDTH, HEIGHT});

    AnimationMgr* animations = MakeComponentAs<AnimationMgr>("AnimationMgr");
    AnimRecord* walk = animations ? animations->Load("Body/Animation", "walk.ani") : nullptr;
    std::vector<std::vector<Model*>> looks(LOOKS);
    for (int look = 0; look < LOOKS; ++look)
        for (int p = 0; p < humanoid::PART_COUNT; ++p) {
            Model* model = MakeComponentAs<Model>("Model");
            if (!model || !walk || !model->Load("Body", PartFile(look, p).c_str())) return 1;
            looks[look].push_back(model);
        }
    struct Creature {
        Vector3 position;
        Quaternion facing;
        DWORD phase;
    };
    std::vector<Creature> crowd;
    for (int i = 0; i < CREATURES; ++i)
        crowd.push_back({Vector3(static_cast<float>(i % 25) * 1.2f - 14.4f, static_cast<float>(i / 25) * 1.2f - 4.0f, 0),
                         Quaternion::RotationZ(static_cast<float>(i) * 0.7f), static_cast<DWORD>(i) * 37});

    bench::BarePoses bare;
    auto run = [&](int count, Drawing drawing) {
        std::vector<double> submits, frames, bares;
        int drawn = 0;
        for (int f = 0; f < FRAMES; ++f) {
            const DWORD now = static_cast<DWORD>(f) * 33;
            const double wall0 = WallMicros(), cpu0 = CpuMicros();
            if (!scene->BeginScene()) return Timing{0, 0, 0, 0};
            drawn = 0;
            for (int i = 0; i < count; ++i) {
                const Creature& c = crowd[i];
                const std::vector<Model*>& parts = looks[i % LOOKS];
                const DWORD time = now + c.phase;
                if (drawing == Drawing::BODIES) {
                    drawn += parts[0]->RenderParts(parts.data(), static_cast<int>(parts.size()),
                                                   Matrix4::World(c.position, c.facing), walk, time, 0xFFFFFFFF, 0);
                    continue;
                }
                for (size_t p = 0; p < parts.size(); ++p) {
                    Model* part = parts[p];
                    part->SetTransform(c.position, c.facing);
                    part->SetAnimation(walk);
                    part->SetColour(0xFFFFFFFF);
                    if (p == 0) part->SetFrame(time);
                    drawn += part->Render(time, 1, 1);
                }
            }
            const double cpu1 = CpuMicros();
            scene->EndScene();
            const double wall1 = WallMicros();
            submits.push_back(cpu1 - cpu0);
            frames.push_back(wall1 - wall0);
            // The same poses, bare.
            std::vector<bench::BarePoses::Body> bodies;
            for (int i = 0; i < count; ++i) bodies.push_back({"Body/" + PartFile(i % LOOKS, 0), *walk, now + crowd[i].phase});
            if (!bare.Set(bodies, animations)) return Timing{0, 0, 0, 0};
            const double cpu2 = CpuMicros();
            bare.Run();
            bares.push_back(CpuMicros() - cpu2);
        }
        return Timing{Mean(submits), Mean(frames), Mean(bares), drawn};
    };
    const Timing none = run(0, Drawing::BODIES), all = run(CREATURES, Drawing::BODIES);
    const Timing noParts = run(0, Drawing::PARTS), allParts = run(CREATURES, Drawing::PARTS);
    std::printf("render_bench: %d characters x %d parts in %d looks, %d parts drawn, %dx%d offscreen, %d frames\n",
                CREATURES, humanoid::PART_COUNT, LOOKS, all.drawn, WIDTH, HEIGHT, FRAMES);
    const double perCharacter = (all.submit - none.submit) / CREATURES, barePerCharacter = all.bare / CREATURES;
    std::printf("  drawing calls, CPU:   frame(0) %.1f us, frame(%d) %.1f us, per character %.3f us\n", none.submit,
                CREATURES, all.submit, perCharacter);
    std::printf("  project (drawing calls): %.3f us a character; baseline (bare posing loop): %.3f us a character; "
                "ratio %.2f, goal <= %.1f: %s\n",
                perCharacter, barePerCharacter, perCharacter / barePerCharacter, GOAL,
                perCharacter / barePerCharacter <= GOAL ? "met" : "NOT met");
    std::printf("  each part on its own: frame(0) %.1f us, frame(%d) %.1f us, per character %.3f us\n", noParts.submit,
                CREATURES, allParts.submit, (allParts.submit - noParts.submit) / CREATURES);
    std::printf("  whole frame, wall:    frame(0) %.2f ms, frame(%d) %.2f ms (software rasteriser, LP_NUM_THREADS=%s)\n",
                none.frame / 1000, CREATURES, all.frame / 1000, std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "-");

    for (const std::vector<Model*>& parts : looks)
        for (Model* part : parts) part->Release();
    animations->Release();
    scene->Release();
    Platform::DestroyWindow(window);
    Platform::ShutdownVideo();
    for (const char* package : {"Scene", "Graphics3D", "Graphics"}) UnloadComponentPackage(package);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return all.drawn == CREATURES * humanoid::PART_COUNT && allParts.drawn == all.drawn ? 0 : 1;
}
