#pragma once
// Handles, value types and result codes of the registry. The numbers are the
// phone platform's: code tests them and values of these types cross processes.
#include <cstdint>
#include <functional>

namespace platform::registry {

// A key handle: one of the two roots, or a key opened or created below one.
enum class Key : std::uint32_t {
    Null = 0,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
};
inline constexpr Key HKEY_CURRENT_USER = Key::CurrentUser;
inline constexpr Key HKEY_LOCAL_MACHINE = Key::LocalMachine;

using Status = std::int32_t;
inline constexpr Status ERROR_SUCCESS = 0;
inline constexpr Status ERROR_FILE_NOT_FOUND = 2;
inline constexpr Status ERROR_ACCESS_DENIED = 5;
inline constexpr Status ERROR_INVALID_HANDLE = 6;
inline constexpr Status ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr Status ERROR_INVALID_DATA = 13;
inline constexpr Status ERROR_INVALID_PARAMETER = 87;
inline constexpr Status ERROR_MORE_DATA = 234;
inline constexpr Status ERROR_NO_MORE_ITEMS = 259;
inline constexpr Status ERROR_BADDB = 1009;
inline constexpr Status ERROR_UNSUPPORTED_TYPE = 1630;

inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
inline constexpr std::uint32_t REG_MULTI_SZ = 7;

// Access masks are accepted and, as on the device, not enforced: a key opened
// for reading may be written through.
inline constexpr std::uint32_t KEY_READ = 0x20019;
inline constexpr std::uint32_t KEY_WRITE = 0x20006;
inline constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;

// A registry change watch; 0 is no watch.
using Notification = std::uint32_t;

// Called on the registry's notification thread with the watch, the user data
// given at registration and the value's new data (null and 0 once deleted).
using ChangeCallback =
    std::function<void(Notification watch, std::uintptr_t userData, const std::uint8_t *data, std::uint32_t size)>;

} // namespace platform::registry
