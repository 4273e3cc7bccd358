/*
 * Gives callers free functions over the process-wide registry: a call fetches the current
 * Registry, forwards its arguments and hands back the status unchanged. No state is kept here, so
 * two calls in a row can reach different Registry objects if the device root changes between them.
 * Opened keys are recorded per Registry object, so a handle is looked up in the registry current
 * at the time of the call.
 */
#include "platform/registry/RegistryApi.h"

#include "platform/registry/Registry.h"

namespace platform::registry {

Status OpenKey(Key parent, std::u16string_view subKey, std::uint32_t access, Key &result)
{
    // The shared_ptr returned by Process() lives until the end of this statement, so the Registry
    // stays alive for the whole call even if another thread switches to a new one meanwhile.
    return Registry::Process()->OpenKey(parent, subKey, access, result);
}

Status CreateKey(Key parent, std::u16string_view subKey, Key &result, bool *created)
{
    return Registry::Process()->CreateKey(parent, subKey, result, created);
}

Status CloseKey(Key key)
{
    return Registry::Process()->CloseKey(key);
}

Status FlushKey(Key key)
{
    return Registry::Process()->FlushKey(key);
}

Status QueryValue(Key key, std::u16string_view name, std::uint32_t *type, std::uint8_t *data, std::uint32_t *size)
{
    return Registry::Process()->QueryValue(key, name, type, data, size);
}

Status SetValue(Key key, std::u16string_view name, std::uint32_t type, const std::uint8_t *data, std::uint32_t size)
{
    return Registry::Process()->SetValue(key, name, type, data, size);
}

Status DeleteValue(Key key, std::u16string_view name)
{
    return Registry::Process()->DeleteValue(key, name);
}

Status EnumKey(Key key, std::uint32_t index, std::u16string &name)
{
    return Registry::Process()->EnumKey(key, index, name);
}

Status EnumValue(Key key, std::uint32_t index, std::u16string &name, std::uint32_t *type)
{
    return Registry::Process()->EnumValue(key, index, name, type);
}

Status GetDWORD(Key key, std::u16string_view subKey, std::u16string_view name, std::uint32_t &value)
{
    return Registry::Process()->GetDWORD(key, subKey, name, value);
}

Status GetString(Key key, std::u16string_view subKey, std::u16string_view name, char16_t *buffer,
                 std::uint32_t capacity)
{
    return Registry::Process()->GetString(key, subKey, name, buffer, capacity);
}

Status SetDWORD(Key key, std::u16string_view subKey, std::u16string_view name, std::uint32_t value)
{
    return Registry::Process()->SetDWORD(key, subKey, name, value);
}

Status SetString(Key key, std::u16string_view subKey, std::u16string_view name, std::u16string_view text)
{
    return Registry::Process()->SetString(key, subKey, name, text);
}

Status NotifyCallback(Key root, std::u16string_view subKey, std::u16string_view name, ChangeCallback callback,
                      std::uintptr_t userData, Notification &result)
{
    // The callback is this function's own copy, so it is moved on and its captured state is not
    // copied again here.
    return Registry::Process()->NotifyCallback(root, subKey, name, std::move(callback), userData, result);
}

Status CloseNotification(Notification watch)
{
    // Since no callback may run after this returns, a caller on another thread must not hold a
    // lock that the watch's callback takes.
    return Registry::Process()->CloseNotification(watch);
}

} // namespace platform::registry
