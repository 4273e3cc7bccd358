/*
 * Two static routines keep the sound profile and the platform's sound type in step: one derives a
 * profile from the sound type, the other a sound type from the calendar while the profile is
 * Automatic. The constructor runs both once, then registers watches that run them again on later
 * changes. A write by one can wake the other; the chain ends because each writes only when the
 * value it has just read differs from the one it wants.
 */
#include "services/machine_status/WatchedMachineStatus.h"

#include "foundation/DebugPrint.h"
#include "platform/sound/SoundSettings.h"

namespace Trelin::Services {
namespace {

namespace snd = platform::sound;

// The routines run on the notification thread, where nothing may escape.
template <class Routine>
void Guarded(Routine routine, const char16_t *name)
{
    try {
        routine();
    } catch (const std::exception &) {
        DebugPrint(u"WatchedMachineStatus: %ls failed\n", name);
    }
}

void OnProfileInputsChanged(platform::registry::Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t)
{
    Guarded(&WatchedMachineStatus::ApplyAutomaticProfile, u"ApplyAutomaticProfile");
}

void OnRingtoneSoundChanged(platform::registry::Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t)
{
    Guarded(&WatchedMachineStatus::SyncProfileFromSoundType, u"SyncProfileFromSoundType");
}

} // namespace

WatchedMachineStatus::WatchedMachineStatus()
{
    // The store rewrites its unread counts after every change, but a device whose
    // store nothing has opened yet still shows the registry's first zeros, and a
    // publish lost after a commit leaves them behind the store.
    m_unreadCounts = std::make_unique<platform::pim::UnreadCountFollower>();
    // The order matters when the profile is Automatic and the sound type is none: this call first
    // turns the profile to Silent, so the next one returns early. The other way round, the sound
    // would be switched back on.
    Guarded(&SyncProfileFromSoundType, u"SyncProfileFromSoundType");
    Guarded(&ApplyAutomaticProfile, u"ApplyAutomaticProfile");
    ActiveProfile.RegisterValueWatch(&OnProfileInputsChanged, 0, m_profileWatch);
    CurrentAppointmentBusyStatus.RegisterValueWatch(&OnProfileInputsChanged, 0, m_currentBusyWatch);
    AllDayAppointmentBusyStatus.RegisterValueWatch(&OnProfileInputsChanged, 0, m_allDayBusyWatch);
    CurrentRingtonePath.RegisterValueWatch(&OnRingtoneSoundChanged, 0, m_ringtoneWatch);
}

WatchedMachineStatus::~WatchedMachineStatus()
{
    CloseWatches();
}

void WatchedMachineStatus::CloseWatches()
{
    for (platform::registry::Notification *watch :
         {&m_profileWatch, &m_currentBusyWatch, &m_allDayBusyWatch, &m_ringtoneWatch}) {
        platform::registry::CloseNotification(*watch);
        *watch = 0;
    }
}

void WatchedMachineStatus::SyncProfileFromSoundType()
{
    MachineStatus status;
    const Profile::Value profile = status.ActiveProfile.GetValue();
    snd::SoundFileInfo info;
    if (snd::SndGetSound(snd::SND_EVENT_ALL, &info) != snd::S_OK)
        return;
    // A sound type of none overrides even Automatic. Vibrate and on leave Automatic alone, since
    // ApplyAutomaticProfile sets those two types itself: with vibrate, a stored Normal becomes
    // Vibrate but a stored Automatic stays.
    if (info.type == snd::SND_SOUNDTYPE_NONE && profile != Profile::Silent) {
        status.ActiveProfile.SetValue(Profile::Silent);
    } else if (profile != Profile::Automatic) {
        if (info.type == snd::SND_SOUNDTYPE_VIBRATE && profile != Profile::Vibrate)
            status.ActiveProfile.SetValue(Profile::Vibrate);
        else if (info.type == snd::SND_SOUNDTYPE_ON && profile != Profile::Normal)
            status.ActiveProfile.SetValue(Profile::Normal);
    }
}

void WatchedMachineStatus::ApplyAutomaticProfile()
{
    MachineStatus status;
    if (status.ActiveProfile.GetValue() != Profile::Automatic)
        return;
    auto busy = [](BusyStatus::Value value) { return value == BusyStatus::Busy || value == BusyStatus::Tentative; };
    // Either appointment value is enough: a free current appointment during a tentative all-day
    // one still gives vibrate.
    const std::uint32_t wanted =
        busy(status.CurrentAppointmentBusyStatus.GetValue()) || busy(status.AllDayAppointmentBusyStatus.GetValue())
            ? snd::SND_SOUNDTYPE_VIBRATE
            : snd::SND_SOUNDTYPE_ON;
    snd::SoundFileInfo info;
    if (snd::SndGetSound(snd::SND_EVENT_ALL, &info) != snd::S_OK || info.type == wanted)
        return;
    snd::SoundFileInfo record;
    record.type = wanted;
    snd::SndSetSound(snd::SND_EVENT_ALL, &record, false);
}

} // namespace Trelin::Services
