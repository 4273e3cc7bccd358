#pragma once
// The keyboard driver "KBD1:": the device control that injects a key (what the shell
// passes on for the talk and end keys) is recorded for tests; and the desktop's Home
// key posts, to each window class named under HKCU
// "ControlPanel\Keybd\ChangeHomeByPostMessage", the message stored there.
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::shell {

// The control code that sends a key: 4-byte input key * 65536 + (1 press, 0 release).
inline constexpr uint32_t IOCTL_KBD_SEND_KEY = 0xB201C;

// Opens a device by name: only "KBD1:" (any case) exists. The handle is positive.
int OpenDevice(std::u16string_view name);
// False for an unknown handle or code, or an input of the wrong size.
bool DeviceIoControl(int device, uint32_t code, const void *input, uint32_t inputSize, void *output,
                     uint32_t outputSize);
bool CloseDevice(int device);

struct DriverKey {
    uint32_t key;
    bool down;
};
// Keys sent through the driver so far, oldest first.
std::vector<DriverKey> DriverKeys();
void ClearDriverKeys();

// Under HKCU: a DWORD value per window class, the message the Home key posts to it.
inline constexpr char16_t kHomeKeyRegistryKey[] = u"ControlPanel\\Keybd\\ChangeHomeByPostMessage";
// Puts the Home key on the desktop (called when the desktop is made).
void AttachHomeKey();

} // namespace platform::shell
