/*
 * Runs a derived class's Run on a std::thread and ends it cooperatively. Start clears the flags
 * before the thread exists; Body stores the exit code, signals m_finishSignal and then sets
 * m_bFinished. Stop raises the stop flag, waits on that signal within its bound and either joins
 * or detaches.
 */
#include "Common/Thread.h"

#include <chrono>
#include <system_error>

#include "Common/PackageLog.h"

IThread::~IThread() {
    if (IsRunning() && !Stop())
        WritePackageLog("Common: a thread did not stop before its object ended");
}

void IThread::Body() {
    const int code = Run();
    m_nExitCode.store(code, std::memory_order_release);
    {
        std::lock_guard lock(m_finishMutex);
        m_bBodyDone = true;
        m_finishSignal.notify_all();
    }
    // The last touch of the object: once the finished flag is seen, the object may go.
    m_bFinished.store(1, std::memory_order_release);
}

bool IThread::Start() {
    // A thread whose body has ended still blocks a restart until Stop joins it; a detached one
    // blocks it until m_bFinished is set.
    if (m_thread.joinable() || (m_bDetached && !IsFinished())) return false;
    m_bDetached = false;
    m_bBodyDone = false;
    m_bStop.store(0, std::memory_order_release);
    m_bFinished.store(0, std::memory_order_release);
    try {
        m_thread = std::thread(&IThread::Body, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool IThread::Stop(int waits, int waitMs) {
    m_bStop.store(1, std::memory_order_release);
    if (!m_thread.joinable()) return !m_bDetached || IsFinished();
    if (m_thread.get_id() == std::this_thread::get_id()) return false;  // the body asks for its own end

    // Negative arguments count as zero; the defaults give 4 x 500 = 2000 ms.
    const auto bound = std::chrono::milliseconds(static_cast<long long>(waits > 0 ? waits : 0) * (waitMs > 0 ? waitMs : 0));
    bool finished;
    {
        std::unique_lock lock(m_finishMutex);
        finished = m_finishSignal.wait_for(lock, bound, [this] { return m_bBodyDone; });
    }
    if (finished) {
        m_thread.join();
        return true;
    }
    m_thread.detach();
    m_bDetached = true;
    return false;
}
