/*
 * Tests the reference counting of components and the table that makes them by name. Each test
 * passes AddComponent a list ended by a pair of nulls, makes objects through MakeComponent and
 * takes the list out again with RemoveComponent, so that its names do not reach later tests. The
 * objects count their own creation and destruction in globals, which lets a test see a deletion
 * without touching the deleted object. The last test runs the same calls from several threads at
 * once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Common/Component.h"

namespace {

int g_nCreated = 0;
int g_nDestroyed = 0;

class CCounted : public IComponent {
public:
    // The object takes its own first reference here, so a create function hands it over with a
    // count of 1 and a single Release destroys it.
    explicit CCounted(int value) : m_nValue(value) {
        ++g_nCreated;
        _ComponentReference(this);
    }
    ~CCounted() override { ++g_nDestroyed; }
    int m_nValue;
};

IComponent* CreateOne() { return new CCounted(1); }
IComponent* CreateTwo() { return new CCounted(2); }
IComponent* CreateNothing() { return nullptr; }

// The cast is unchecked: pass only a non-null component that CreateOne or CreateTwo made.
int ValueOf(IComponent* component) { return static_cast<CCounted*>(component)->m_nValue; }

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override { g_nCreated = g_nDestroyed = 0; }
};

TEST_F(ComponentTest, MakesRegisteredKindsByName) {
    const ComponentInfo list[] = {{"RegOne", CreateOne}, {"RegTwo", CreateTwo}, {nullptr, nullptr}};
    EXPECT_EQ(AddComponent(list), 2);
    IComponent* one = MakeComponent("RegOne");
    IComponent* two = MakeComponent("RegTwo");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(ValueOf(one), 1);
    EXPECT_EQ(ValueOf(two), 2);
    EXPECT_EQ(one->GetRefCount(), 1);
    one->Release();
    two->Release();
    RemoveComponent(list);
    EXPECT_EQ(MakeComponent("RegOne"), nullptr);
    EXPECT_EQ(g_nDestroyed, 2);
}

TEST_F(ComponentTest, UnknownOrNullNameMakesNothing) {
    EXPECT_EQ(MakeComponent("NoSuchKind"), nullptr);
    EXPECT_EQ(MakeComponent(""), nullptr);
    EXPECT_EQ(MakeComponent(nullptr), nullptr);
    EXPECT_EQ(AddComponent(nullptr), 0);
    RemoveComponent(nullptr);
}

TEST_F(ComponentTest, CreateFunctionMayFail) {
    const ComponentInfo list[] = {{"RegNothing", CreateNothing}, {"RegNoCreate", nullptr}, {nullptr, nullptr}};
    EXPECT_EQ(AddComponent(list), 1);  // an entry without a create function is skipped
    EXPECT_EQ(MakeComponent("RegNothing"), nullptr);
    EXPECT_EQ(MakeComponent("RegNoCreate"), nullptr);
    RemoveComponent(list);
}

// The count goes 1 from the constructor, 3 after two more references, 1 after Release and
// _ComponentRelease, then 0, where the destructor runs.
TEST_F(ComponentTest, ReleaseAtZeroDeletesExactlyOnce) {
    const ComponentInfo list[] = {{"RegOne", CreateOne}, {nullptr, nullptr}};
    AddComponent(list);
    IComponent* c = MakeComponent("RegOne");
    ASSERT_NE(c, nullptr);
    _ComponentReference(c);
    _ComponentReference(c);
    EXPECT_EQ(c->GetRefCount(), 3);
    c->Release();
    _ComponentRelease(c);
    EXPECT_EQ(c->GetRefCount(), 1);
    EXPECT_EQ(g_nDestroyed, 0);
    c->Release();
    EXPECT_EQ(g_nDestroyed, 1);
    EXPECT_EQ(g_nCreated, 1);
    _ComponentReference(nullptr);
    _ComponentRelease(nullptr);
    RemoveComponent(list);
}

// Both lists hold the same name, so the value tells which create function ran: 2 while the second
// list is in, 1 once it is removed.
TEST_F(ComponentTest, LaterRegistrationShadowsEarlierUntilRemoved) {
    const ComponentInfo first[] = {{"RegShadowed", CreateOne}, {nullptr, nullptr}};
    const ComponentInfo second[] = {{"RegShadowed", CreateTwo}, {nullptr, nullptr}};
    AddComponent(first);
    AddComponent(second);
    IComponent* c = MakeComponent("RegShadowed");
    EXPECT_EQ(ValueOf(c), 2);
    c->Release();
    RemoveComponent(second);
    c = MakeComponent("RegShadowed");
    EXPECT_EQ(ValueOf(c), 1);
    c->Release();
    RemoveComponent(first);
    EXPECT_EQ(MakeComponent("RegShadowed"), nullptr);
}

// Atomic because the create function runs on whichever thread calls MakeComponent.
std::atomic<int> g_nThreadMade{0};

class CPlain : public IComponent {
public:
    CPlain() { _ComponentReference(this); }
};

IComponent* CreatePlain() {
    ++g_nThreadMade;
    return new CPlain;
}

TEST(ComponentThreads, MakeAndReleaseFromSeveralThreads) {
    const ComponentInfo list[] = {{"RegPlain", CreatePlain}, {nullptr, nullptr}};
    AddComponent(list);
    IComponent* shared = MakeComponent("RegPlain");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([shared] {
            for (int i = 0; i < 1000; ++i) {
                IComponent* c = MakeComponent("RegPlain");
                // Each pass adds one reference and drops one, while the main thread keeps its own
                // until after the joins, so the shared object cannot reach zero here.
                _ComponentReference(shared);
                if (c) c->Release();
                shared->Release();
            }
        });
    for (std::thread& t : threads) t.join();
    // One shared object plus 4 threads times 1000 passes gives 4001.
    EXPECT_EQ(g_nThreadMade.load(), 4001);
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared->Release();
    RemoveComponent(list);
}

}  // namespace
