// Our radio interface library: answers identity requests from the emulated SIM
// (platform/phone/SimIdentity.h) on a radio thread of its own, one per session.
// TRELIN_RIL_FAIL switches a failure on: "initialize" (RIL_Initialize fails),
// "identity" (the request is refused) or "reply" (the request gets an error reply).
#include "platform/phone/RilLibrary.h"
#include "platform/phone/SimIdentity.h"
#include "platform/text/Utf.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

using namespace platform::phone::ril;

namespace {

// Read on each call, so the setting is not fixed at initialisation. The whole text must match,
// which allows one failure at a time.
bool Fails(const char *what)
{
    const char *fail = std::getenv("TRELIN_RIL_FAIL");
    return fail && std::strcmp(fail, what) == 0;
}

enum class Request { UserIdentity, Nai };

} // namespace

namespace platform::phone::ril {

// Callers queue requests from their own threads and the session's thread answers them one by one.
// The mutex guards the queue and the id counter; callback and parameter are set before the thread
// starts and stay unchanged, so they are read without it.
struct RilLibrarySession__ {
    RILRESULTCALLBACK callback = nullptr;
    std::uintptr_t parameter = 0;
    std::mutex mutex;
    // The _any kind, because std::condition_variable cannot wait with a stop token.
    std::condition_variable_any wake;
    std::deque<std::pair<HRESULT, Request>> requests;
    HRESULT nextId = 1;
    std::jthread thread;

    void Run(std::stop_token stop)
    {
        for (;;) {
            std::pair<HRESULT, Request> request;
            {
                // The wait returns true if requests remain even after a stop, hence the second
                // test; without it the queue would be drained first.
                std::unique_lock lock(mutex);
                // Requests still waiting at the stop go unanswered.
                if (!wake.wait(lock, stop, [this] { return !requests.empty(); }) || stop.stop_requested())
                    return;
                request = requests.front();
                requests.pop_front();
            }
            // Called with the mutex released, so the callback may queue another request without
            // deadlock.
            Answer(request.first, request.second);
        }
    }

    void Answer(HRESULT id, Request request)
    {
        using platform::phone::ReadSimValue;
        using platform::phone::SimValue;
        std::u16string value;
        if (request == Request::Nai) {
            value = ReadSimValue(SimValue::Nai);
        } else {
            // The IMSI wins; the MEID is given only when no IMSI is set. With neither, the request
            // gets an error reply.
            value = ReadSimValue(SimValue::Imsi);
            if (value.empty())
                value = ReadSimValue(SimValue::Meid);
        }
        if (value.empty() || Fails("reply")) {
            callback(RIL_RESULT_ERROR, id, nullptr, 0, parameter);
            return;
        }
        // The size counts the terminating zero, so "310" goes out as 4 bytes. They live only until
        // the callback returns, so it must copy what it keeps.
        const std::string reply = platform::text::ToUtf8(value);
        callback(RIL_RESULT_OK, id, reply.c_str(), static_cast<std::uint32_t>(reply.size() + 1), parameter);
    }

    HRESULT Queue(Request request)
    {
        // Id and queue place are taken under one lock, so replies come in id order, starting from
        // 1. A reply can reach the callback before the caller has seen the id.
        std::lock_guard lock(mutex);
        const HRESULT id = nextId++;
        requests.emplace_back(id, request);
        wake.notify_one();
        return id;
    }
};

} // namespace platform::phone::ril

extern "C" {

__attribute__((visibility("default"))) HRESULT RIL_Initialize(std::uint32_t port, RILRESULTCALLBACK result,
                                                               RILNOTIFYCALLBACK, std::uint32_t,
                                                               std::uintptr_t parameter, HRIL *session)
{
    if (!session || !result || port != 1 || Fails("initialize"))
        return RIL_E_FAIL;
    auto *created = new RilLibrarySession__;
    created->callback = result;
    created->parameter = parameter;
    created->thread = std::jthread([created](std::stop_token stop) { created->Run(stop); });
    *session = created;
    return 0;
}

__attribute__((visibility("default"))) HRESULT RIL_GetUserIdentity(HRIL session)
{
    if (!session || Fails("identity"))
        return RIL_E_FAIL;
    return session->Queue(Request::UserIdentity);
}

__attribute__((visibility("default"))) HRESULT RIL_DevSpecific(HRIL session, const void *request, std::uint32_t size)
{
    std::uint32_t words[2] = {};
    if (!session || !request || size != sizeof words)
        return RIL_E_FAIL;
    // Copied out because the caller's bytes need not be aligned for 32-bit words.
    std::memcpy(words, request, sizeof words);
    if (words[0] != RIL_DEVSPECIFIC_NAI[0] || words[1] != RIL_DEVSPECIFIC_NAI[1])
        return RIL_E_FAIL;
    return session->Queue(Request::Nai);
}

// Waits for a running callback; refused from inside one (the thread cannot wait for itself).
__attribute__((visibility("default"))) HRESULT RIL_Deinitialize(HRIL session)
{
    if (!session || std::this_thread::get_id() == session->thread.get_id())
        return RIL_E_FAIL;
    // The stop wakes an idle thread. The session is deleted only after the join, since Run uses
    // its mutex and queue to the end.
    session->thread.request_stop();
    session->thread.join();
    delete session;
    return 0;
}

} // extern "C"
