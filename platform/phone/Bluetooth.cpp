/*
 * Checks and passes on the radio mode, answering 0 or an error number.
 */
#include "platform/phone/Bluetooth.h"

#include <string>

#include "platform/phone/RadioState.h"
#include "platform/phone/Recorder.h"

namespace platform::phone {

int BthSetMode(std::uint32_t mode)
{
    // Recorded before the check, so a refused mode such as 3 appears too.
    Record("bluetooth-mode " + std::to_string(mode));
    if (mode > 2)
        return 87; // invalid parameter
    return SwitchBluetooth(mode) ? 0 : 1;
}

int BthGetMode(std::uint32_t *mode)
{
    if (!mode)
        return 87;
    *mode = BluetoothMode();
    return 0;
}

} // namespace platform::phone
