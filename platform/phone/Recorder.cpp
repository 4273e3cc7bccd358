/*
 * Keeps a process-wide record of calls and a table of chosen answers behind one mutex, so threads
 * may record while a test reads or resets. Readers get copies, not references.
 */
#include "platform/phone/Recorder.h"

#include <map>
#include <mutex>

namespace platform::phone {
namespace {

std::mutex g_mutex;
std::vector<std::string> g_calls;
std::map<Call, Answer> g_answers;

} // namespace

void Record(std::string call)
{
    std::lock_guard lock(g_mutex);
    // Bounded: a long-running shell must not grow without end.
    if (g_calls.size() >= 4096)
        g_calls.erase(g_calls.begin(), g_calls.begin() + 1024);
    // At 4096 entries the oldest 1024 go first, so 3072 remain before this one is added.
    g_calls.push_back(std::move(call));
}

std::vector<std::string> RecordedCalls()
{
    std::lock_guard lock(g_mutex);
    return g_calls;
}

void ClearRecordedCalls()
{
    std::lock_guard lock(g_mutex);
    g_calls.clear();
}

void SetAnswer(Call call, Answer answer)
{
    std::lock_guard lock(g_mutex);
    g_answers[call] = answer;
}

Answer GetAnswer(Call call)
{
    std::lock_guard lock(g_mutex);
    auto found = g_answers.find(call);
    return found == g_answers.end() ? Answer::Default : found->second;
}

void ResetSubstitutes()
{
    std::lock_guard lock(g_mutex);
    // Cleared directly, since ClearRecordedCalls would lock the non-recursive mutex again.
    g_calls.clear();
    g_answers.clear();
}

} // namespace platform::phone
