#include "foundation/CWorkerThread.h"

CWorkerThread::~CWorkerThread()
{
    std::lock_guard guard(m_startStopMutex);
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_thread.join();
}

void CWorkerThread::Start()
{
    std::lock_guard guard(m_startStopMutex);
    if (m_thread.joinable())
        return;
    m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
}

void CWorkerThread::Run(std::stop_token stop)
{
    for (;;) {
        {
            std::unique_lock lock(m_queueMutex);
            // The wait takes the queue mutex that posters take and follows the stop
            // token, so neither a post nor the stop can slip in before it sleeps.
            m_condition.wait(lock, stop, [this] { return HasEntriesLocked(); });
            if (stop.stop_requested() && !HasEntriesLocked())
                return;
        }
        ProcessAll();
    }
}
