#pragma once
// The keyboard driver "KBD1:", which takes the talk and end keys that no script
// handled, so that the phone's own handling of them runs.
#include <cstdint>

namespace Trelin {

class KeyboardDriver {
public:
    static constexpr std::uint32_t kSendKeyControl = 0xB201C;
    // The phone's talk and end keys.
    static constexpr std::uint32_t kTalkKey = 0x72;
    static constexpr std::uint32_t kEndKey = 0x73;

    // The key with the press (true) or release flag; false when the driver refused.
    static bool SendKey(std::uint32_t key, bool down);
    // Opens "KBD1:", sends the control, closes; failures go to the debug output.
    static bool Ioctl(std::uint32_t code, const void *input, std::uint32_t inputSize, void *output,
                      std::uint32_t outputSize);
};

} // namespace Trelin
