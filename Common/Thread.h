// Threads and critical sections.
#pragma once
#include <atomic>
#include <mutex>
#include <thread>

// A thread whose body is Run. It is stopped cooperatively: Stop sets the stop flag that Run polls,
// then waits for it to finish within a bound; a thread that does not finish in time is left detached
// (there is no forced termination here) and the caller logs it.
class IThread {
public:
    virtual int Run() = 0;
    virtual ~IThread();

    bool Start();
    // Sets the stop flag and waits up to waits x waitMs for the body to end; true when it ended.
    bool Stop(int waits = 4, int waitMs = 500);
    bool IsStopRequested() const { return m_bStop.load(std::memory_order_acquire); }
    bool IsFinished() const { return m_bFinished.load(std::memory_order_acquire); }
    bool IsRunning() const { return m_thread.joinable(); }

protected:
    std::thread m_thread;
    std::atomic<int> m_bStop{0};
    std::atomic<int> m_bFinished{0};
};

// Mutual exclusion; not re-entrant.
class CCriticalSection {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    // For std::lock_guard.
    void lock() { Lock(); }
    void unlock() { Unlock(); }

private:
    std::mutex m_mutex;
};
