#pragma once
// The Bluetooth utility's radio mode: 0 off, 1 connectable, 2 discoverable.
#include <cstdint>

namespace platform::phone {

// 0 on success.
int BthSetMode(std::uint32_t mode);
int BthGetMode(std::uint32_t *mode);

} // namespace platform::phone
