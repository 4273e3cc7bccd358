#pragma once
// The shell's own machine status: it starts with the message store's true unread
// counts in the device status and keeps them on the store's while it lives
// (UnreadCountFollower), and besides the values it keeps the sound
// profile in step with the platform's sound type (a ring-tone change) and
// with the calendar (the Automatic profile vibrates through busy and
// tentative appointments), through four registry watches of its own whose
// routines run on the registry's notification thread.
#include <cstdint>
#include <memory>

#include "platform/pim/UnreadCountFollower.h"
#include "platform/registry/RegistryTypes.h"
#include "services/machine_status/MachineStatus.h"

namespace Trelin::Services {

class WatchedMachineStatus final : public MachineStatus {
public:
    WatchedMachineStatus();
    // Closes the four watches before any value goes.
    ~WatchedMachineStatus() override;

    // Each builds its own temporary machine status; safe on any thread.
    static void SyncProfileFromSoundType();
    static void ApplyAutomaticProfile();

private:
    void CloseWatches();

    platform::registry::Notification m_profileWatch = 0;
    platform::registry::Notification m_currentBusyWatch = 0;
    platform::registry::Notification m_allDayBusyWatch = 0;
    platform::registry::Notification m_ringtoneWatch = 0;
    std::unique_ptr<platform::pim::UnreadCountFollower> m_unreadCounts;
};

} // namespace Trelin::Services
