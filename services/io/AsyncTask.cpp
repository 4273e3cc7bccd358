#include "services/io/AsyncTask.h"

#include "foundation/CThreadDispatcher.h"
#include "platform/process/ThreadPriority.h"
#include "tavra/include/Debug.h"

#include <boost/intrusive_ptr.hpp>

#include <system_error>
#include <thread>
#include <utility>

namespace Trelin::IO {

struct AsyncTask::TaskThread {
    std::thread thread;
};

AsyncTask::AsyncTask()
{
    if (CThreadDispatcher *dispatcher = CThreadDispatcher::Find())
        m_dispatchId = dispatcher->NewDispatchId();
}

AsyncTask::~AsyncTask()
{
    // A run's post holds a reference, so none can be queued now unless the
    // dispatcher changed meanwhile; whatever is left must not reach this task.
    if (CThreadDispatcher *dispatcher = CThreadDispatcher::Find())
        dispatcher->CancelAll(m_dispatchId);
    if (TaskThread *thread = m_hTaskThread.exchange(nullptr)) {
        // The run's own thread lets go of the task when no dispatcher takes its
        // completion: it cannot wait for itself.
        if (thread->thread.get_id() == std::this_thread::get_id())
            thread->thread.detach();
        else if (thread->thread.joinable())
            thread->thread.join();
        delete thread;
    }
    JoinFinished();
}

void AsyncTask::JoinFinished()
{
    if (!m_finished)
        return;
    if (m_finished->thread.joinable())
        m_finished->thread.join();
    delete m_finished;
    m_finished = nullptr;
}

void AsyncTask::SetPriority(TaskPriority::Value priority)
{
    if (m_hTaskThread.load())
        tavra::Debug::AssertFailure(u"!m_hTaskThread", u"" __FILE__, __LINE__);
    m_priority = priority;
}

bool AsyncTask::Start()
{
    CThreadDispatcher *dispatcher = CThreadDispatcher::Current();
    if (m_hTaskThread.load())
        return false;
    JoinFinished();
    if (m_dispatchId == 0)
        m_dispatchId = dispatcher->NewDispatchId();
    auto *thread = new TaskThread;
    m_hTaskThread.store(thread);
    intrusive_ptr_add_ref(this);
    try {
        thread->thread = std::thread(&AsyncTask::ThreadProc, this, m_priority.load());
    } catch (const std::system_error &) {
        m_hTaskThread.store(nullptr);
        delete thread;
        intrusive_ptr_release(this);
        return false;
    }
    return true;
}

void AsyncTask::ThreadProc(AsyncTask *task, TaskPriority::Value priority)
{
    // Before the work, as a thread made suspended gets its priority before it runs.
    if (priority != TaskPriority::Normal)
        platform::process::SetCurrentThreadPriority(priority);
    const int result = task->Run();
    CThreadDispatcher *dispatcher = CThreadDispatcher::Find();
    if (task->m_hTaskThread.load() && dispatcher) {
        // The run's reference travels with the post, moved: a copy left on this thread
        // until it returns would count as an owner when the post runs first.
        boost::intrusive_ptr<AsyncTask> keep(task, false);
        dispatcher->Post(task->m_dispatchId, [keep = std::move(keep), result]() { keep->OnTaskDone(result); });
        return;
    }
    intrusive_ptr_release(task);
}

void AsyncTask::OnTaskDone(int result)
{
    if (TaskThread *thread = m_hTaskThread.exchange(nullptr)) {
        // The run has posted its last word and only returns now: waiting for that
        // here would hold the UI thread for as long as the scheduler keeps it
        // waiting, so it is joined later (by then it has returned).
        JoinFinished();
        m_finished = thread;
        // Only the run holds the task: its owner let go, and nobody is told.
        if (GetRefCount() > 1)
            OnComplete.invoke(CreateScriptObject(), result);
    }
}

void AsyncTask::Cancel()
{
    JoinFinished();
    if (TaskThread *thread = m_hTaskThread.exchange(nullptr)) {
        if (thread->thread.joinable())
            thread->thread.join();
        delete thread;
    }
}

} // namespace Trelin::IO
