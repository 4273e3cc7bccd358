#pragma once
// One named value under a registry key, read afresh on every access and
// turned into the value type by a converter; written back through an
// unconverter (new raw value from the stored one and the new value) and/or a
// setter that acts on the platform. OnValueChanged fires on the UI thread once
// per change the registry reports; the watch starts with the first handler.
//
// Lives on the UI thread; only the registry's notification thread calls
// OnRegistryChanged, which does nothing but post to the UI dispatcher.
#include <cstdint>
#include <memory>
#include <type_traits>

#include "foundation/BString.h"
#include "foundation/BinaryRegistryData.h"
#include "foundation/CThreadDispatcher.h"
#include "foundation/Callback.h"
#include "foundation/DebugPrint.h"
#include "foundation/Event.h"
#include "foundation/RegistryKey.h"
#include "platform/registry/RegistryApi.h"
#include "services/machine_status/Profile.h"
#include "tavra/include/Debug.h"

namespace Trelin::Services {

namespace registryvalue_detail {

inline bool Read(RegistryKey &key, const Bstrlib::BString &name, std::uint32_t &out) { return key.GetDWORD(name, out); }
inline bool Read(RegistryKey &key, const Bstrlib::BString &name, Bstrlib::BString &out) { return key.GetString(name, out); }
inline bool Read(RegistryKey &key, const Bstrlib::BString &name, BinaryRegistryData &out) { return key.GetBinary(name, out); }
inline bool Write(RegistryKey &key, const Bstrlib::BString &name, std::uint32_t in) { return key.SetDWORD(name, in); }
inline bool Write(RegistryKey &key, const Bstrlib::BString &name, const Bstrlib::BString &in) { return key.SetString(name, in); }
inline bool Write(RegistryKey &key, const Bstrlib::BString &name, const BinaryRegistryData &in) { return key.SetBinary(name, in); }

} // namespace registryvalue_detail

template <class T, class U = T>
class RegistryValue {
public:
    using KeyPtr = std::shared_ptr<RegistryKey>;
    using Converter = lodrin::Callback<U(const T &)>;
    using Unconverter = lodrin::Callback<T(const T &, const U &)>;
    using Setter = lodrin::Callback<void(const U &)>;
    using NotificationCallback = platform::registry::ChangeCallback;

    // Throws std::exception when no UI dispatcher is registered.
    RegistryValue(KeyPtr key, Bstrlib::BString name, U (*converter)(const T &),
                  T (*unconverter)(const T &, const U &) = nullptr, void (*setter)(const U &) = nullptr,
                  T defaultValue = T())
        : m_key(std::move(key)), m_name(std::move(name)), m_default(std::move(defaultValue)), m_converter(converter),
          m_dispatchId(CThreadDispatcher::Current()->NewDispatchId())
    {
        if (unconverter)
            m_unconverter = std::make_shared<Unconverter>(unconverter);
        if (setter)
            m_setter = std::make_shared<Setter>(setter);
        OnValueChanged.ConnectHook = lodrin::Callback<void(int)>(this, &RegistryValue::StartWatching);
    }

    RegistryValue(const RegistryValue &) = delete;
    RegistryValue &operator=(const RegistryValue &) = delete;

    ~RegistryValue()
    {
        // The close waits for a callback in flight; entries it already posted
        // are then cancelled, so nothing reaches this value once it is gone. Only
        // the watch posts: a value that never watched leaves the dispatcher alone,
        // which a value made and dropped on a thread of its own (the sync refresh)
        // may outlive.
        if (m_notification == 0)
            return;
        platform::registry::CloseNotification(m_notification);
        if (CThreadDispatcher *dispatcher = CThreadDispatcher::Find())
            dispatcher->CancelAll(m_dispatchId);
    }

    U GetValue()
    {
        T stored;
        if (!registryvalue_detail::Read(*m_key, m_name, stored))
            stored = m_default;
        return m_converter.invoke(stored);
    }

    void SetValue(const U &value)
    {
        if (!m_unconverter && !m_setter) {
            if constexpr (kReportsMissingWriter)
                tavra::Debug::AssertFailure(u"_unconverter != NULL || _setter != NULL", u"" __FILE__, __LINE__);
            return;
        }
        if (m_setter)
            m_setter->invoke(value);
        if (m_unconverter) {
            T current;
            if (!registryvalue_detail::Read(*m_key, m_name, current))
                current = m_default;
            const T raw = m_unconverter->invoke(current, value);
            if (!registryvalue_detail::Write(*m_key, m_name, raw))
                DebugPrint(u"RegistryValue::SetValue could not write \"%ls\" under \"%ls\"\n", static_cast<const char16_t *>(m_name),
                           static_cast<const char16_t *>(m_key->GetSubKey()));
        }
    }

    bool GetExists() { return m_key->ValueExists(m_name); }

    bool IsWritable() const { return m_unconverter || m_setter; }
    const KeyPtr &GetKey() const { return m_key; }
    const Bstrlib::BString &GetName() const { return m_name; }
    std::uint32_t GetDispatchId() const { return m_dispatchId; }
    bool IsWatching() const { return m_notification != 0; }

    // Registers a platform watch on this value's key and name unless handle is
    // already set; the result of the registration is not reported.
    void RegisterValueWatch(NotificationCallback callback, std::uintptr_t userData,
                            platform::registry::Notification &handle)
    {
        if (handle != 0)
            return;
        platform::registry::NotifyCallback(m_key->GetRootKey(), m_key->GetSubKey().view(), m_name.view(),
                                           std::move(callback), userData, handle);
    }

    lodrin::event<void()> OnValueChanged;

private:
    // The two instances whose writes are optional by nature stay silent when
    // a value has neither writer.
    static constexpr bool kReportsMissingWriter =
        !(std::is_same_v<T, std::uint32_t> && std::is_same_v<U, std::uint32_t>) &&
        !(std::is_same_v<T, Bstrlib::BString> && std::is_same_v<U, Profile::Value>);

    void StartWatching(int)
    {
        const std::uint32_t id = m_dispatchId;
        RegisterValueWatch(
            [this, id](platform::registry::Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t) {
                OnRegistryChanged(id);
            },
            reinterpret_cast<std::uintptr_t>(this), m_notification);
    }

    // Registry notification thread. Without a UI dispatcher (start-up, shut-down)
    // the change is dropped.
    void OnRegistryChanged(std::uint32_t dispatchId)
    {
        if (CThreadDispatcher *dispatcher = CThreadDispatcher::Find())
            dispatcher->Post(dispatchId, [this] { FireValueChanged(); });
    }

    void FireValueChanged()
    {
        m_key->Open(true);
        OnValueChanged.invoke();
    }

    KeyPtr m_key;
    platform::registry::Notification m_notification = 0;
    Bstrlib::BString m_name;
    T m_default;
    Converter m_converter;
    std::shared_ptr<Unconverter> m_unconverter;
    std::shared_ptr<Setter> m_setter;
    std::uint32_t m_dispatchId;
};

} // namespace Trelin::Services
