#pragma once
// The emulated device keeps its state in the registry, where the system reads
// and watches it. These are the few typed reads and writes it needs, by root,
// key path and value name; writes create the key.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegistryTypes.h"

namespace platform::registry {



std::uint32_t ReadDword(Key root, std::u16string_view path, std::u16string_view name, std::uint32_t fallback = 0);
bool TryReadDword(Key root, std::u16string_view path, std::u16string_view name, std::uint32_t &value);
std::u16string ReadString(Key root, std::u16string_view path, std::u16string_view name);
bool WriteDword(Key root, std::u16string_view path, std::u16string_view name, std::uint32_t value);
bool WriteString(Key root, std::u16string_view path, std::u16string_view name, std::u16string_view text);
bool WriteBinary(Key root, std::u16string_view path, std::u16string_view name, const std::vector<std::uint8_t> &bytes);
bool DeleteValue(Key root, std::u16string_view path, std::u16string_view name);

// Where the emulation keeps what the phone itself would remember (radio states
// before flight mode, the own number, the synchronisation settings).
inline constexpr std::u16string_view kEmulationKey = u"Software\\Trelin\\EmulatedDevice";

} // namespace platform::registry
