#pragma once
// The shell library's two synchronisation entries: start and stop a
// synchronisation with the desktop partner. The emulation mirrors the state
// in HKLM System\State\ActiveSync "Synchronizing".
namespace platform::phone {

void StartSynchronization();
void StopSynchronization();

} // namespace platform::phone
