#pragma once
// Reads the subscriber identity once over the radio interface library: Start
// opens a session and asks; the reply (on the library's radio thread) fires
// OnIdentity with the identity's first five characters, or "" for an error
// reply. The session is then released on the UI thread, never inside the
// library's own callback; destroying the reader releases it too.
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/BString.h"
#include "foundation/Event.h"
#include "platform/phone/RilLibrary.h"
#include "platform/process/Module.h"

namespace Qxv::Services::CRIL {

class CRil {
public:
    static constexpr const char16_t *kLibrary = u"ril.dll";

    // Throws std::exception when no UI dispatcher is registered.
    CRil();
    ~CRil();
    CRil(const CRil &) = delete;
    CRil &operator=(const CRil &) = delete;

    enum class StartResult {
        Requested, // the answer comes through OnIdentity
        NoRadio,   // no library, an entry point missing, or no session
        Refused,   // the library refused the identity request
    };
    StartResult Start();
    // Whether the radio interface is still held.
    bool HoldsRadio() const { return m_session != nullptr || m_library != nullptr; }
    const char16_t *GetIdentity() const { return m_identity; }

    // Radio thread.
    lodrin::event<void(Bstrlib::BString)> OnIdentity;

    static void CRILResultCallback(std::uint32_t code, platform::phone::ril::HRESULT commandId, const void *data,
                                   std::uint32_t size, std::uintptr_t reader);

private:
    void ShowUserIdentity(const void *data, std::uint32_t size);
    void OnIdentityError(const void *data, std::uint32_t size);
    void Deliver();
    void Release();

    char16_t m_identity[6] = {};
    std::mutex m_requestMutex;
    platform::phone::ril::HRESULT m_awaitedId = 0;
    void (CRil::*m_onError)(const void *, std::uint32_t) = nullptr;
    void (CRil::*m_onSuccess)(const void *, std::uint32_t) = nullptr;
    platform::phone::ril::HRIL m_session = nullptr;
    std::shared_ptr<platform::process::Module> m_library;
    platform::phone::ril::InitializeFunction m_initialize = nullptr;
    platform::phone::ril::DeinitializeFunction m_deinitialize = nullptr;
    platform::phone::ril::GetUserIdentityFunction m_getUserIdentity = nullptr;
    std::uint32_t m_dispatchId;
};

} // namespace Qxv::Services::CRIL
