/*
 * Pauses the engine when the phone status shows a call and resumes it afterwards. Each change of
 * the status value runs OnPhoneChanged, which reduces it to call or no call and acts only when
 * that flips. m_holding carries the fact that this object did the pausing from the start of a call
 * to its end.
 */
#include "services/audio/MusicCallPause.h"

#include "services/audio/EngineChannel.h"
#include "services/audio/EngineRegistry.h"
#include "services/audio/EngineTrace.h"
#include "services/audio/PlayerController.h"
#include "services/common/ServiceRegistry.h"
#include "services/machine_status/registryvalue/PlainConversions.h"

namespace Trelin::Services::AudioManager {

namespace {

constexpr std::uint32_t kCallRequests = (1u << 16) | (1u << 17);
std::uint32_t EngineNow()
{
    std::uint32_t status = 0;
    EngineRegistry::ReadDWORD(u"status", status);
    return status;
}

} // namespace

MusicCallPause &MusicCallPause::Follow()
{
    return ServiceRegistry::Current().Get<MusicCallPause>([] { return std::make_unique<MusicCallPause>(); });
}

MusicCallPause::MusicCallPause()
    : m_phone(std::make_shared<RegistryKey>(platform::registry::HKEY_LOCAL_MACHINE,
                                            Bstrlib::BString(u"System\\State\\Phone"))),
      m_status(m_phone, Bstrlib::BString(u"Status"), &RawDword)
{
    m_status.OnValueChanged.Connect(this, &MusicCallPause::OnPhoneChanged);
    // Run once by hand, since a call already on at construction would otherwise wait for the next
    // change of the value.
    OnPhoneChanged();
}

MusicCallPause::~MusicCallPause()
{
    m_status.OnValueChanged.Disconnect(this, &MusicCallPause::OnPhoneChanged);
}

void MusicCallPause::OnPhoneChanged()
{
    const bool callOn = (m_status.GetValue() & kCallRequests) != 0;
    // A move from bit 16 to bit 17 within a call, or a change of other bits, ends here.
    if (callOn == m_callOn)
        return;
    m_callOn = callOn;
    auto &player = Qxv::Services::Launcher::PlayerController::Instance();
    if (callOn) {
        if (EngineNow() == ENGINE_PLAYING && player.Pause()) {
            m_holding = true;
            EngineTrace(u"[MusicCallPause] a call is on: the music is paused");
        }
    } else if (m_holding) {
        // Dropped before the engine is looked at, so a resume that is refused is not tried again
        // after a later call.
        m_holding = false;
        // Played, stopped or ended by someone during the call: left as it is now.
        if (EngineNow() == ENGINE_PAUSED && player.Play())
            EngineTrace(u"[MusicCallPause] the call has ended: the music plays again");
    }
}

} // namespace Trelin::Services::AudioManager
