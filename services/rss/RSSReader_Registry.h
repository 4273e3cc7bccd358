#pragma once
// The ticker source fed through the registry: the outside ticker program writes
// each entry into values of HKCU "Software\Qxv\NuvexMessage" and bumps "Id";
// the reader reads the entry again on every change of "Id".
#include <cstdint>
#include <memory>

#include "foundation/Event.h"
#include "foundation/RegistryKey.h"
#include "services/machine_status/registryvalue/RegistryValue.h"
#include "services/rss/RSSInfo.h"

namespace Qxv::Services::RSSReader {

class RSSReader_Registry {
public:
    RSSReader_Registry();
    ~RSSReader_Registry();
    RSSReader_Registry(const RSSReader_Registry &) = delete;
    RSSReader_Registry &operator=(const RSSReader_Registry &) = delete;

    bool Init(RSSInfo &info);
    void Start();
    void Stop();
    void Launch();

    lodrin::event<void()> changed;

private:
    using StringValue = Trelin::Services::RegistryValue<Bstrlib::BString>;
    using DwordValue = Trelin::Services::RegistryValue<std::uint32_t>;

    void ReadEntry();

    std::shared_ptr<RegistryKey> m_messageKey;
    std::shared_ptr<RegistryKey> m_programKey;
    StringValue m_title, m_description, m_dateTime, m_image, m_channel;
    DwordValue m_id, m_enable;
    StringValue m_launch;
    RSSInfo *m_info = nullptr;
    bool m_watching = false;
};

} // namespace Qxv::Services::RSSReader
