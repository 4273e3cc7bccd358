#include "foundation/CWorkerThread.h"

CWorkerThread::~CWorkerThread()
{
    std::lock_guard guard(m_startStopMutex);
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_queueMutex);
        m_running = false;
    }
    m_condition.notify_all();
    m_thread.join();
}

void CWorkerThread::Start()
{
    std::lock_guard guard(m_startStopMutex);
    if (m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_queueMutex);
        m_running = true;
    }
    m_thread = std::thread([this] { Run(); });
}

void CWorkerThread::Run()
{
    for (;;) {
        {
            std::unique_lock lock(m_queueMutex);
            // Checked under the mutex that posters and the stop take, so neither
            // a post nor a stop can slip in between the check and the wait.
            m_condition.wait(lock, [this] { return !m_running || HasEntriesLocked(); });
            if (!m_running && !HasEntriesLocked())
                return;
        }
        ProcessAll();
    }
}
