#pragma once
// The process-wide registry, as the system's code calls it: the registry of
// the current device root (Registry::Process). See Registry.h for semantics.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry/RegistryTypes.h"

namespace platform::registry {

Status OpenKey(Key parent, std::u16string_view subKey, std::uint32_t access, Key &result);
Status CreateKey(Key parent, std::u16string_view subKey, Key &result, bool *created = nullptr);
Status CloseKey(Key key);
Status FlushKey(Key key);
Status QueryValue(Key key, std::u16string_view name, std::uint32_t *type, std::uint8_t *data, std::uint32_t *size);
Status SetValue(Key key, std::u16string_view name, std::uint32_t type, const std::uint8_t *data, std::uint32_t size);
Status DeleteValue(Key key, std::u16string_view name);
Status EnumKey(Key key, std::uint32_t index, std::u16string &name);
Status EnumValue(Key key, std::uint32_t index, std::u16string &name, std::uint32_t *type);

// The notification broker's typed helpers.
Status GetDWORD(Key key, std::u16string_view subKey, std::u16string_view name, std::uint32_t &value);
Status GetString(Key key, std::u16string_view subKey, std::u16string_view name, char16_t *buffer,
                 std::uint32_t capacity);
Status SetDWORD(Key key, std::u16string_view subKey, std::u16string_view name, std::uint32_t value);
Status SetString(Key key, std::u16string_view subKey, std::u16string_view name, std::u16string_view text);

// Change watches. A watch that posts a window message instead of calling back
// belongs with the window facility: it is NotifyCallback with a callback that
// posts (message, wParam/lParam as that facility defines them) to the window.
Status NotifyCallback(Key root, std::u16string_view subKey, std::u16string_view name, ChangeCallback callback,
                      std::uintptr_t userData, Notification &result);
Status CloseNotification(Notification watch);

} // namespace platform::registry
