#pragma once
// The ticker reader that a ticker page's script drives: Init prepares the source,
// Start delivers entries (onMessageInfoChange with the reader's own record, on
// the UI thread) until Stop, Launch opens the current entry. Where entries come
// from is the policy: RSSReader_API, RSSReader_API_ZEV or RSSReader_Registry.
#include <cstdint>
#include <memory>

#include "foundation/Event.h"
#include "foundation/RegistryKey.h"
#include "services/machine_status/registryvalue/PlainConversions.h"
#include "services/machine_status/registryvalue/RegistryValue.h"
#include "services/rss/RSSInfo.h"
#include "services/rss/TickerKeys.h"

namespace Qxv::Services::RSSReader {

template <class Policy>
class RSSReaderBase {
public:
    RSSReaderBase()
        : m_key(std::make_shared<RegistryKey>(RegistryKey::RootKey::CurrentUser, kNuvexMessageKey)),
          EnableRSS(m_key, u"EnableOnHomeScreen", &Trelin::Services::NonZeroFromRaw, &Trelin::Services::BoolToRaw)
    {
    }
    ~RSSReaderBase() { m_policy.changed.Disconnect(this, &RSSReaderBase::FireChange); }
    RSSReaderBase(const RSSReaderBase &) = delete;
    RSSReaderBase &operator=(const RSSReaderBase &) = delete;

    bool Init() { return m_policy.Init(m_info); }
    void Start()
    {
        m_policy.changed.Connect(this, &RSSReaderBase::FireChange);
        m_policy.Start();
    }
    void Stop()
    {
        m_policy.Stop();
        m_policy.changed.Disconnect(this, &RSSReaderBase::FireChange);
    }
    void Launch() { m_policy.Launch(); }

    RSSInfo &GetInfo() { return m_info; }
    Policy &GetPolicy() { return m_policy; }

private:
    std::shared_ptr<RegistryKey> m_key;

public:
    // Remembers whether the ticker is shown on the home screen; the reader never reads it.
    Trelin::Services::RegistryValue<std::uint32_t, bool> EnableRSS;
    lodrin::event<void(RSSInfo *)> onMessageInfoChange;

    static inline void *s_pvSwigType = nullptr;

private:
    void FireChange() { onMessageInfoChange.invoke(&m_info); }

    RSSInfo m_info;
    Policy m_policy;
};

} // namespace Qxv::Services::RSSReader
