#pragma once
// A dispatcher that drains its own queue on a thread of its own.
#include "foundation/CThreadDispatcher.h"

#include <mutex>
#include <stop_token>
#include <thread>

class CWorkerThread : public CThreadDispatcher {
public:
    CWorkerThread() = default;
    // Stops the thread and waits for it; it first runs every entry posted before
    // the stop.
    ~CWorkerThread() override;

    // Starts the thread once; later calls do nothing.
    void Start();

private:
    void Run(std::stop_token stop);

    std::mutex m_startStopMutex;
    std::jthread m_thread;
};
