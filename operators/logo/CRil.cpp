/*
 * Loads the radio library at run time, sends it one identity request and passes the answer on
 * through an event. Start does the setting up; the reply enters through the static callback, which
 * finds its object by the value given at initialisation and picks the success or error handler.
 * Both handlers end in Deliver, which raises the event and queues the release. The mutex guards
 * the handlers and the awaited id, which both threads use.
 */
#include "operators/logo/CRil.h"

#include "foundation/CThreadDispatcher.h"
#include "foundation/DebugPrint.h"

#include <cstdio>

namespace Qxv::Services::CRIL {

namespace ril = platform::phone::ril;

CRil::CRil() : m_dispatchId(CThreadDispatcher::Current()->NewDispatchId()) {}

CRil::~CRil()
{
    // The release waits for a callback in flight; what it posted is cancelled after.
    Release();
    if (CThreadDispatcher *dispatcher = CThreadDispatcher::Find())
        dispatcher->CancelAll(m_dispatchId);
}

CRil::StartResult CRil::Start()
{
    // A repeated Start drops the earlier session first. This must come before the mutex is taken:
    // the release waits for a callback in flight, and that callback needs the same mutex.
    Release();
    m_library = platform::process::Module::Load(kLibrary);
    if (!m_library)
        return StartResult::NoRadio;
    DebugPrintKernel(u"[cril] - GetProcAddress start\r\n");
    m_initialize = reinterpret_cast<ril::InitializeFunction>(m_library->Symbol(ril::kInitialize));
    m_getUserIdentity = reinterpret_cast<ril::GetUserIdentityFunction>(m_library->Symbol(ril::kGetUserIdentity));
    m_deinitialize = reinterpret_cast<ril::DeinitializeFunction>(m_library->Symbol(ril::kDeinitialize));
    if (!m_initialize || !m_getUserIdentity || !m_deinitialize) {
        Release();
        return StartResult::NoRadio;
    }
    ril::HRIL session = nullptr;
    if (m_initialize(1, &CRil::CRILResultCallback, nullptr, ril::RIL_NCLASS_SUPSERVICE,
                     reinterpret_cast<std::uintptr_t>(this), &session) < 0 ||
        !session) {
        DebugPrintKernel(u"[cril] - procRIL_Initialize fail\r\n");
        Release();
        return StartResult::NoRadio;
    }
    m_session = session;
    // The reply may come before the request returns its id: the radio thread
    // reads the awaited id only once it is known.
    std::lock_guard lock(m_requestMutex);
    m_onError = &CRil::OnIdentityError;
    m_onSuccess = &CRil::ShowUserIdentity;
    const ril::HRESULT id = m_getUserIdentity(m_session);
    // A negative result is a failure; any other is the id that the reply will carry.
    if (id < 0) {
        DebugPrintKernel(u"[ConnectionSetup,ril class,RIL_GetUserIdentity] fail!\r\n");
        m_onError = m_onSuccess = nullptr;
        return StartResult::Refused;
    }
    m_awaitedId = id;
    return StartResult::Requested;
}

void CRil::CRILResultCallback(std::uint32_t code, ril::HRESULT commandId, const void *data, std::uint32_t size,
                              std::uintptr_t reader)
{
    CRil *self = reinterpret_cast<CRil *>(reader);
    if (!self)
        return;
    void (CRil::*onError)(const void *, std::uint32_t);
    void (CRil::*onSuccess)(const void *, std::uint32_t);
    ril::HRESULT awaited;
    {
        // The handlers are copied here and called after the lock is dropped, since both reach
        // Deliver, which takes the same non-recursive mutex.
        std::lock_guard lock(self->m_requestMutex);
        onError = self->m_onError;
        onSuccess = self->m_onSuccess;
        awaited = self->m_awaitedId;
    }
    if (code != ril::RIL_RESULT_OK) {
        DebugPrintKernel(u"CRILResultCallback %x  whichid=%d requestID=%d\n", code, commandId, awaited);
        if (onError)
            (self->*onError)(data, size);
    } else if (commandId == awaited && onSuccess) {
        (self->*onSuccess)(data, size);
    }
}

void CRil::ShowUserIdentity(const void *data, std::uint32_t size)
{
    const char *reply = static_cast<const char *>(data);
    std::size_t length = 0;
    // Stops at five characters, at the reply's size or at a NUL, whichever comes first, so the
    // terminator fits the six-element array: "123456789" gives "12345", and a null reply gives an
    // empty text.
    while (reply && length < 5 && length < size && reply[length] != '\0') {
        std::printf("%c", reply[length]);
        m_identity[length] = static_cast<unsigned char>(reply[length]);
        ++length;
    }
    std::fflush(stdout);
    m_identity[length] = u'\0';
    DebugPrintKernel(u"\t\tCRil::ShowUserIdentity\t\t: (%s)\r\n", m_identity);
    Deliver();
}

void CRil::OnIdentityError(const void *, std::uint32_t)
{
    m_identity[0] = u'\0';
    Deliver();
}

void CRil::Deliver()
{
    {
        // With both handlers cleared, a later reply to this request is dropped.
        std::lock_guard lock(m_requestMutex);
        m_onError = m_onSuccess = nullptr;
    }
    OnIdentity.invoke(Bstrlib::BString(m_identity));
    // The library cannot be unloaded under its own callback: the UI thread does it.
    if (CThreadDispatcher *dispatcher = CThreadDispatcher::Find())
        dispatcher->Post(m_dispatchId, [this] { Release(); });
}

void CRil::Release()
{
    // The session is closed before the library is let go, because the closing function lies inside
    // that library. With nothing held this does nothing.
    if (m_session && m_deinitialize)
        m_deinitialize(m_session);
    m_session = nullptr;
    m_initialize = nullptr;
    m_deinitialize = nullptr;
    m_getUserIdentity = nullptr;
    m_library.reset();
}

} // namespace Qxv::Services::CRIL
