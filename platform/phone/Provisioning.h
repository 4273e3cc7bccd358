#pragma once
// The configuration manager's processing of provisioning documents, for the
// one characteristic the system sends: "Sync" with its "Connection" (Server)
// and "Settings" (PeakFrequency, OffPeakFrequency) parameters. A parm sets a
// value, a parm-query asks for it; the answer is the document with every
// parm-query replaced by a parm carrying the value ("" when none is set).
// The emulation keeps the values under its own key, subkey "Sync".
#include <cstdint>
#include <string>

#include "platform/phone/WirelessDevices.h"

namespace platform::phone {

inline constexpr std::uint32_t CFGFLAG_PROCESS = 1;

// S_OK with the answer in result; E_FAIL for a document it cannot read or one
// longer than 8,192 units.
HRESULT ProcessConfigXML(const std::u16string &document, std::uint32_t flags, std::u16string &result);

} // namespace platform::phone
