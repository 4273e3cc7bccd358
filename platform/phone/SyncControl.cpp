/*
 * Each request is recorded first and then mirrored as 1 or 0 in the registry; no data is
 * synchronised here.
 */
#include "platform/phone/SyncControl.h"

#include "platform/registry/DeviceRegistry.h"
#include "platform/phone/Recorder.h"

namespace platform::phone {

using registry::Key;

void StartSynchronization()
{
    Record("sync-start");
    WriteDword(Key::LocalMachine, u"System\\State\\ActiveSync", u"Synchronizing", 1);
}

void StopSynchronization()
{
    Record("sync-stop");
    WriteDword(Key::LocalMachine, u"System\\State\\ActiveSync", u"Synchronizing", 0);
}

} // namespace platform::phone
