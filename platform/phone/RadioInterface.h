#pragma once
// The radio interface layer, as far as the system uses it: open a session,
// send a device-specific request, close. The emulated radio understands one
// request, the two words {1337, 1}, which switches the data services off.
#include <cstddef>
#include <cstdint>

#include "platform/phone/WirelessDevices.h"

namespace platform::phone {

using HRIL = struct RilSession__ *;

// Callbacks of the real layer are not delivered here; the system passes empty ones.
HRESULT RIL_Initialize(std::uint32_t index, HRIL *session, std::uint32_t notificationClasses);
// Answers S_OK (or, as the test chose, E_NOTIMPL or E_FAIL).
HRESULT RIL_DevSpecific(HRIL session, const void *data, std::size_t size);
HRESULT RIL_Deinitialize(HRIL session);

} // namespace platform::phone
