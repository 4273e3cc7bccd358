/*
 * Drives a derived ticker source from a timer: each elapsed interval reaches OnElapsed, which
 * calls the derived Tick. A derived class loads its library, looks up its entries and then
 * attaches the record; Start and Stop connect and disconnect the handler together with the timer.
 * The interval given at construction holds until the Timer setting, if followed, replaces it.
 */
#include "services/rss/TimedTickerSource.h"

#include "services/machine_status/registryvalue/PlainConversions.h"
#include "services/rss/TickerKeys.h"

namespace Qxv::Services::RSSReader {

TimedTickerSource::TimedTickerSource(std::int32_t intervalSeconds)
    : m_key(std::make_shared<RegistryKey>(RegistryKey::RootKey::CurrentUser, kNuvexMessageKey)),
      m_timer(lodrin::fixed::FromInt(intervalSeconds)),
      m_timerSetting(m_key, u"Timer", &Trelin::Services::RawDword, &Trelin::Services::ReplaceRawDword)
{
    // The timer starts when it is made; the source runs only between Start and Stop.
    m_timer.Stop();
}

TimedTickerSource::~TimedTickerSource()
{
    m_timer.Stop();
    m_timer.Disconnect(this, &TimedTickerSource::OnElapsed);
    if (m_followsSetting)
        m_timerSetting.OnValueChanged.Disconnect(this, &TimedTickerSource::OnTimerSettingChanged);
}

bool TimedTickerSource::LoadLibrary(const char16_t *name)
{
    m_library = platform::process::Module::Load(name);
    return m_library != nullptr;
}

void *TimedTickerSource::Entry(const char *name) const
{
    // Null without a loaded library as well as for a name that is not found, so callers need only
    // test the pointer.
    return m_library ? m_library->Symbol(name) : nullptr;
}

void TimedTickerSource::Attach(RSSInfo &info)
{
    m_info = &info;
    // Existence is checked only here: a setting created after Attach is not followed until Attach
    // runs again.
    if (!m_timerSetting.GetExists())
        return;
    // Repeated Attach calls keep a single subscription, which the destructor removes once.
    if (!m_followsSetting)
        m_followsSetting = m_timerSetting.OnValueChanged.Connect(this, &TimedTickerSource::OnTimerSettingChanged);
    SetIntervalSeconds(static_cast<std::int32_t>(m_timerSetting.GetValue()));
}

void TimedTickerSource::Start()
{
    m_timer.Connect(this, &TimedTickerSource::OnElapsed);
    m_timer.Start();
}

void TimedTickerSource::Stop()
{
    m_timer.Stop();
    m_timer.Disconnect(this, &TimedTickerSource::OnElapsed);
}

void TimedTickerSource::SetIntervalSeconds(std::int32_t seconds)
{
    m_timer.SetInterval(lodrin::fixed::FromInt(seconds));
    // Only a running timer is restarted, so a setting change cannot set a stopped source going.
    if (m_timer.IsRunning()) {
        m_timer.Stop();
        m_timer.Start();
    }
}

void TimedTickerSource::OnElapsed(lodrin::timer *, lodrin::LuaObjectRef)
{
    Tick();
}

void TimedTickerSource::OnTimerSettingChanged()
{
    SetIntervalSeconds(static_cast<std::int32_t>(m_timerSetting.GetValue()));
}

} // namespace Qxv::Services::RSSReader
