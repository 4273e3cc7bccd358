#pragma once
// What the two library-fed ticker sources share: the outside library, a UI-thread
// timer whose ticks fetch the next entry, the "Timer" setting (seconds) under
// HKCU "Software\Qxv\NuvexMessage" that overrides the interval while it exists,
// and the "changed" event the reader turns into its script event.
#include <cstdint>
#include <memory>

#include "foundation/Event.h"
#include "foundation/LuaObjectRef.h"
#include "foundation/RegistryKey.h"
#include "foundation/Timer.h"
#include "platform/process/Module.h"
#include "services/machine_status/registryvalue/RegistryValue.h"
#include "services/rss/RSSInfo.h"

namespace Qxv::Services::RSSReader {

class TimedTickerSource {
public:
    TimedTickerSource(const TimedTickerSource &) = delete;
    TimedTickerSource &operator=(const TimedTickerSource &) = delete;
    virtual ~TimedTickerSource();

    void Start();
    void Stop();
    bool IsRunning() const { return m_timer.IsRunning(); }
    // Whole seconds between ticks.
    std::int32_t GetIntervalSeconds() const { return m_timer.GetInterval().ToInt(); }

    lodrin::event<void()> changed;

protected:
    TimedTickerSource(std::int32_t intervalSeconds);

    // Loads the library from the device's \Windows folder; false when it is not there.
    bool LoadLibrary(const char16_t *name);
    void *Entry(const char *name) const;
    // Points the source at the reader's record and follows "Timer" when it exists.
    void Attach(RSSInfo &info);
    // Takes the new interval; a running timer restarts so that it applies now.
    void SetIntervalSeconds(std::int32_t seconds);

    virtual void Tick() = 0;

    RSSInfo *m_info = nullptr;
    std::shared_ptr<platform::process::Module> m_library;

private:
    void OnElapsed(lodrin::timer *, lodrin::LuaObjectRef);
    void OnTimerSettingChanged();

    std::shared_ptr<RegistryKey> m_key;
    lodrin::timer m_timer;
    Trelin::Services::RegistryValue<std::uint32_t> m_timerSetting;
    bool m_followsSetting = false;
};

} // namespace Qxv::Services::RSSReader
