// A mail file handed to the device (trelin-device mail receive) is outside data:
// any bytes are refused with a reason or give a message for the store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/pim/MessageDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    platform::pim::IncomingMessage message;
    std::string error;
    const std::string_view raw(reinterpret_cast<const char *>(data), size);
    if (platform::pim::ParseMailFile(raw, u"Mail", message, error)) {
        if (message.body != raw || message.bodyKind != platform::pim::MSGSTATUS_HAS_MIME || !error.empty())
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
