#pragma once
// A job that runs off the UI thread, on a thread of its own made for each run, and
// reports its result on the UI thread through OnComplete. Each run holds a
// reference on the task, so a task whose owner lets go during a run lives until
// the run's completion has been handled (and is then deleted without its event).
// Cancel waits for the work to return; no OnComplete follows it. A finished run's
// thread has only its return left when its completion is handled: it is joined by
// the next Start, Cancel or the task's end rather than there, on the UI thread.
//
// The completion is posted to the UI dispatcher under the task's own dispatch id,
// which its destructor cancels.
#include "foundation/Event.h"
#include "foundation/RefCounted.h"
#include "foundation/SwigScriptObject.h"
// The script face of events whose first argument is a script object.
#include "tavra/include/Asset.h"
#include "services/io/TaskPriority.h"

#include <atomic>
#include <cstdint>

namespace Trelin::IO {

class AsyncTask : public RefCounted {
public:
    AsyncTask();
    ~AsyncTask() override;
    AsyncTask(const AsyncTask &) = delete;
    AsyncTask &operator=(const AsyncTask &) = delete;

    // UI thread. False while a run is in progress or when no thread can be made.
    // Throws std::exception when no UI dispatcher is registered.
    bool Start();
    // UI thread; blocks until the current run's work has returned.
    void Cancel();
    bool IsRunning() const noexcept { return m_hTaskThread.load() != nullptr; }

    TaskPriority::Value GetPriority() const noexcept { return m_priority.load(); }
    // For the next run; reported (and set all the same) while one is in progress.
    void SetPriority(TaskPriority::Value priority);

    // (the task's script object, the run's result)
    lodrin::event<void(lodrin::SwigScriptObject, int)> OnComplete;

    // The task as scripts see it, not owned by the script.
    virtual lodrin::SwigScriptObject CreateScriptObject() = 0;

protected:
    // Task thread. The work; its result goes to OnComplete.
    virtual int Run() = 0;
    // Task thread: true once Cancel has taken the run away.
    bool IsCancelled() const noexcept { return m_hTaskThread.load() == nullptr; }

private:
    struct TaskThread;

    static void ThreadProc(AsyncTask *task, TaskPriority::Value priority);
    // UI thread: joins the thread of the last finished run, if any.
    void JoinFinished();
    // UI thread: the run's completion.
    void OnTaskDone(int result);

    std::atomic<TaskThread *> m_hTaskThread{nullptr};
    TaskThread *m_finished = nullptr; // UI thread only
    std::atomic<TaskPriority::Value> m_priority{TaskPriority::Normal};
    std::uint32_t m_dispatchId = 0;
};

} // namespace Trelin::IO
