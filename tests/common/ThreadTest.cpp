#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Common/Thread.h"

namespace {

using namespace std::chrono_literals;

// Polls the stop flag the way the model loader does.
class CPolling : public IThread {
public:
    ~CPolling() override { Stop(); }
    int Run() override {
        while (!IsStopRequested()) {
            ++m_nPasses;
            std::this_thread::sleep_for(1ms);
        }
        return 7;
    }
    std::atomic<int> m_nPasses{0};
};

// Never looks at the stop flag; ends only when the test lets it.
class CStubborn : public IThread {
public:
    int Run() override {
        while (!m_bRelease) std::this_thread::sleep_for(1ms);
        return 1;
    }
    std::atomic<bool> m_bRelease{false};
};

TEST(Thread, StartsRunsAndStopsWithinTheBound) {
    CPolling thread;
    EXPECT_TRUE(thread.Stop());  // nothing started yet
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.Start());  // already running
    while (thread.m_nPasses < 3) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(thread.IsFinished());

    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(thread.Stop(600, 100));
    // Stop returns when the body ends, not after the whole bound of 60 s.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 30s);
    EXPECT_TRUE(thread.IsFinished());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetExitCode(), 7);
    EXPECT_TRUE(thread.Stop());
}

TEST(Thread, CanBeStartedAgainAfterStop) {
    CPolling thread;
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.Stop());
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.IsStopRequested());
    EXPECT_FALSE(thread.IsFinished());
    EXPECT_TRUE(thread.Stop());
}

TEST(Thread, DestructorStopsARunningThread) {
    auto* thread = new CPolling;
    ASSERT_TRUE(thread->Start());
    delete thread;  // must not hang or terminate
}

TEST(Thread, BodyThatNeverPollsIsLeftAfterTheBoundedWait) {
    // Static: a thread left running keeps using its object.
    static CStubborn thread;
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.Stop(2, 10));
    EXPECT_TRUE(thread.IsStopRequested());
    EXPECT_FALSE(thread.IsFinished());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.Stop(1, 1));
    EXPECT_FALSE(thread.Start());  // still running detached

    thread.m_bRelease = true;
    while (!thread.IsFinished()) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(thread.Stop());
}

TEST(CriticalSection, ExcludesOtherThreads) {
    CCriticalSection section;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                section.Lock();
                counter = counter + 1;
                section.Unlock();
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(counter, 80000);

    std::lock_guard held(section);
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = section.TryLock(); }).join();
    EXPECT_FALSE(otherGotIt);
}

}  // namespace
