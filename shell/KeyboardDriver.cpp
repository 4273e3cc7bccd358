/*
 * Opens the keyboard device for a single control call and closes it again, so no handle is kept
 * between keys.
 */
#include "shell/KeyboardDriver.h"

#include "platform/debug/DebugOutput.h"
#include "platform/shell/KeyboardDevice.h"

namespace Trelin {

bool KeyboardDriver::SendKey(std::uint32_t key, bool down)
{
    // The key sits in the upper 16 bits and the press flag in bit 0: 0x72 pressed gives
    // 0x00720001, released 0x00720000.
    const std::uint32_t input = key * 65536u + (down ? 1u : 0u);
    return Ioctl(kSendKeyControl, &input, sizeof input, nullptr, 0);
}

bool KeyboardDriver::Ioctl(std::uint32_t code, const void *input, std::uint32_t inputSize, void *output,
                           std::uint32_t outputSize)
{
    const int device = platform::shell::OpenDevice(u"KBD1:");
    if (device <= 0) {
        platform::debug::Write(u"Error: Cannot open KBD1:\r\n");
        return false;
    }
    const bool sent = platform::shell::DeviceIoControl(device, code, input, inputSize, output, outputSize);
    if (!sent)
        platform::debug::Write(u"Error: KBD1 ioctl failed\r\n");
    // Closed whether or not the call succeeded.
    platform::shell::CloseDevice(device);
    return sent;
}

} // namespace Trelin
