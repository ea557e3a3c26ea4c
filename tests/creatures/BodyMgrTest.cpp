// The loader thread and its cache: shared models with exact reference counts, failed loads, and a
// bounded stop that leaves a stubborn body running.
#include <atomic>
#include <chrono>
#include <thread>

#include "creatures/BodyMgr.h"
#include "Common/Interface/Model.h"
#include "CreatureTestSupport.h"
#include "GltfWriter.h"
#include "support/Wait.h"

namespace creatures_test {
namespace {

const std::string BOX_MODEL = gltf::BoxFile({-1, -1, 0}, {1, 1, 2});

using support::WaitFor;

// The request is allocated here and handed to the loader by AddRequest, so no test deletes one.
// result may be null; otherwise it must stay valid until the request has been served. Folder names
// too long for the fixed buffers are cut and still end in a zero.
BodyModelRequest* Request(IComponent** result, const char* folder, const char* subFolder, const char* file) {
    auto* request = new BodyModelRequest;
    request->ppResult = result;
    std::snprintf(request->szFolder, sizeof request->szFolder, "%s", folder);
    std::snprintf(request->szSubFolder, sizeof request->szSubFolder, "%s", subFolder);
    request->strFile = file;
    return request;
}

class ModelLoader : public ::testing::Test {
protected:
    CreatureFolder m_dir;
};

TEST_F(ModelLoader, SharesOneModelPerFileWithExactCounts) {
    m_dir.Write("Body/High/m_body.mod", BOX_MODEL);
    auto* loader = new CBodyMgr;
    ASSERT_TRUE(loader->Start());
    IComponent* first = nullptr;
    IComponent* second = nullptr;
    loader->AddRequest(Request(&first, "Body", "High", "m_body.mod"));
    loader->AddRequest(Request(&second, "Body", "High", "m_body.mod"));
    // Only the second slot is waited for, which relies on the requests being served in the order
    // they were added.
    ASSERT_TRUE(WaitFor([&] { return second != nullptr; }));
    EXPECT_EQ(first, second);
    EXPECT_EQ(loader->GetCacheSize(), 1u);
    EXPECT_EQ(static_cast<Model*>(first)->GetFileName(), std::string("Body/High/m_body.mod"));
    // The cache's own reference and one for each requester.
    EXPECT_EQ(first->GetRefCount(), 3);
    loader->ReleaseModels();
    // The cache gives up its own reference, 3 to 2, while the requesters keep the model alive.
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(loader->GetCacheSize(), 0u);
    first->Release();
    // first and second are the same object, so it can still be asked through second; the next
    // Release is the last.
    EXPECT_EQ(second->GetRefCount(), 1);
    second->Release();
    EXPECT_TRUE(loader->Shutdown());
    EXPECT_TRUE(loader->IsFinished());
    EXPECT_EQ(loader->GetExitCode(), 1);
    delete loader;
    EXPECT_EQ(m_dir.ErrLog(), "");
}

TEST_F(ModelLoader, AFileThatCannotLoadLeavesTheSlotAlone) {
    CBodyMgr loader;
    ASSERT_TRUE(loader.Start());
    // The address is never followed. It only tells a slot that was not written from one that was
    // set to null.
    IComponent* sentinel = reinterpret_cast<IComponent*>(0x1);
    IComponent* result = sentinel;
    loader.AddRequest(Request(&result, "Body", "High", "missing.mod"));
    ASSERT_TRUE(WaitFor([&] { return m_dir.CountAssert("!szFile") == 1; }));
    // The failure can be logged while the request still counts as queued, so the queue is waited
    // for separately before the slot is checked.
    ASSERT_TRUE(WaitFor([&] { return loader.GetQueueSize() == 0; }));
    EXPECT_EQ(result, sentinel);
    EXPECT_EQ(loader.GetCacheSize(), 0u);
    EXPECT_TRUE(loader.Shutdown());
}

TEST_F(ModelLoader, AnIdleLoaderStopsWithinItsPoll) {
    CBodyMgr loader;
    ASSERT_TRUE(loader.Start());
    EXPECT_TRUE(loader.IsRunning());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(loader.Shutdown());
    // The thread sees the stop only when its poll comes round, so the bound leaves room for that
    // wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_FALSE(loader.IsRunning());
    EXPECT_TRUE(loader.IsFinished());
    // Requests nobody served go with the loader.
    loader.AddRequest(Request(nullptr, "Body", "", "x.mod"));
}

TEST_F(ModelLoader, TheProgramsLoaderStartsAfterStartUpAndStops) {
    EXPECT_TRUE(gs_mapBodyModel.empty());
    ASSERT_TRUE(StartBodyMgr());
    EXPECT_TRUE(g_BodyMgr.IsRunning());
    g_BodyMgr.OnGameStart();
    // g_BodyMgr is a global and outlives the test, so its thread must be stopped here and not left
    // to run into the next one.
    StopBodyMgr();
    EXPECT_FALSE(g_BodyMgr.IsRunning());
    EXPECT_TRUE(g_BodyMgr.IsFinished());
    EXPECT_EQ(m_dir.ErrLog(), "");
}

// A model whose Load does not return until it is let go.
std::atomic<bool> s_bInLoad{false};
std::atomic<bool> s_bLetGo{false};

TEST_F(ModelLoader, AStubbornBodyIsLeftAfterTheBoundedWait) {
    // The loader's Load goes through Model::Load: a model kind whose Load blocks.
    struct CBlockingModel : public Model {
        CBlockingModel() { _ComponentReference(this); }
        BOOL Load(const char*, const char*) override {
            // Set before the wait starts, so the test knows the thread is inside Load and not
            // still idle.
            s_bInLoad = true;
            while (!s_bLetGo) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 0;
        }
        BOOL LoadAnimation(const char*, const char*) override { return 0; }
        void ResetAnimation() override {}
        void SetAnimation(const AnimRecord*) override {}
        BOOL BlendAnimation(const AnimRecord*, DWORD, DWORD) override { return 0; }
        DWORD GetAnimationLength() override { return 0; }
        void SetFrame(DWORD) override {}
        void SetDrawn(BOOL) override {}
        void SetColour(DWORD) override {}
        void SetTransform(const Vector3&, const Quaternion&) override {}
        void SetWorldMatrix(const Matrix4&) override {}
        int Render(DWORD, int, int) override { return 0; }
        Vector3 GetBoundBox() override { return {}; }
        Matrix4 GetBoneMatrix(const char*, DWORD) override { return {}; }
        void GetAnimatedMatrix(Matrix4*, DWORD) override {}
        BOOL IntersectRay(const Vector3*, const Vector3*, int) override { return 0; }
        BOOL IsVisible() override { return 0; }
        int HitTest(int) override { return 0; }
        const char* GetFileName() override { return ""; }
        Matrix4 GetWorldMatrix() override { return {}; }
        DWORD GetColour() override { return 0; }
        const AnimRecord* GetAnimation() override { return nullptr; }
        int GetRenderCount() override { return 0; }
        DWORD GetLastRenderTime() override { return 0; }
        int GetLastRenderMode() override { return 0; }
    };
    IComponent* (*make)() = [] { return static_cast<IComponent*>(new CBlockingModel); };
    const ComponentInfo blocking[] = {{"Model", make}, {nullptr, nullptr}};
    // From here on a request for a "Model" component yields the blocking kind, until
    // RemoveComponent takes the table back.
    AddComponent(blocking);
    s_bInLoad = false;
    s_bLetGo = false;

    // On the heap because the thread goes on using the object after Shutdown has given up; it may
    // be deleted only once IsFinished is true.
    auto* loader = new CBodyMgr;
    ASSERT_TRUE(loader->Start());
    loader->AddRequest(Request(nullptr, "Body", "", "stuck.mod"));
    ASSERT_TRUE(WaitFor([] { return s_bInLoad.load(); }));
    EXPECT_FALSE(loader->Shutdown(2, 25));
    EXPECT_EQ(m_dir.CountAssert("!\"the model loader did not stop\""), 1);
    EXPECT_FALSE(loader->IsFinished());  // left running on its object, which stays alive

    s_bLetGo = true;
    // Both the table and the loader are still in use until the thread ends, so this wait comes
    // before removing the one and deleting the other.
    ASSERT_TRUE(WaitFor([&] { return loader->IsFinished(); }));
    RemoveComponent(blocking);
    delete loader;
}

}  // namespace
}  // namespace creatures_test
