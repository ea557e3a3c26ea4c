// Threads and critical sections.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A thread whose body is Run. It is stopped cooperatively: Stop sets the stop flag that Run polls,
// then waits for it to finish within a bound; a thread that does not finish in time is left detached
// (there is no forced termination here) and the caller logs it.
//
// Lifetime: a derived class calls Stop in its own destructor, since Run uses the derived object. When
// Stop returns false the thread still runs on the object: the object must then stay alive (a static
// or a deliberately leaked object), because the thread keeps using it until the process ends.
class IThread {
public:
    IThread() = default;
    IThread(const IThread&) = delete;
    IThread& operator=(const IThread&) = delete;
    virtual int Run() = 0;
    // Stops a thread that is still running (with Stop's default bound).
    virtual ~IThread();

    // Starts Run on a new thread; false when one is already running or no thread can be made.
    bool Start();
    // Sets the stop flag and waits up to waits x waitMs for the body to end; true when it ended (it is
    // then joined). Returns at once when the body ends earlier. True when no thread was started.
    bool Stop(int waits = 4, int waitMs = 500);
    bool IsStopRequested() const { return m_bStop.load(std::memory_order_acquire) != 0; }
    bool IsFinished() const { return m_bFinished.load(std::memory_order_acquire) != 0; }
    bool IsRunning() const { return m_thread.joinable(); }
    // Run's result once finished.
    int GetExitCode() const { return m_nExitCode.load(std::memory_order_acquire); }

protected:
    std::thread m_thread;
    std::atomic<int> m_bStop{0};
    std::atomic<int> m_bFinished{0};

private:
    void Body();

    std::atomic<int> m_nExitCode{0};
    bool m_bDetached = false;  // left running after a Stop that timed out
    std::mutex m_finishMutex;
    bool m_bBodyDone = false;  // guarded by m_finishMutex
    std::condition_variable m_finishSignal;
};

// Mutual exclusion; not re-entrant.
class CCriticalSection {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }
    // For std::lock_guard and std::scoped_lock.
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    std::mutex m_mutex;
};
