/*
 * Keeps each identity as a named string under the emulation's registry key. Reads, writes and
 * watches take the name from SimValueName, so they meet on the same value. Nothing is cached here:
 * a read goes to the registry.
 */
#include "platform/phone/SimIdentity.h"

#include "platform/registry/DeviceRegistry.h"
#include "platform/registry/RegistryApi.h"

namespace platform::phone {

using registry::Key;

std::u16string_view SimValueName(SimValue which)
{
    switch (which) {
    case SimValue::Imsi:
        return u"IMSI";
    case SimValue::Meid:
        return u"MEID";
    case SimValue::Nai:
        return u"NAI";
    case SimValue::Msisdn:
        break;
    }
    // The line's address, as the telephony interface reads it.
    return u"PhoneNumber";
}

std::u16string ReadSimValue(SimValue which)
{
    return ReadString(Key::LocalMachine, registry::kEmulationKey, SimValueName(which));
}

bool WriteSimValue(SimValue which, std::u16string_view text)
{
    // Deleting a value that was not there may fail, so removal also counts as done when a read
    // then finds nothing.
    if (text.empty())
        return DeleteValue(Key::LocalMachine, registry::kEmulationKey, SimValueName(which)) ||
               ReadSimValue(which).empty();
    return WriteString(Key::LocalMachine, registry::kEmulationKey, SimValueName(which), text);
}

registry::Notification WatchSimValue(SimValue which, std::function<void()> changed)
{
    registry::Notification watch = 0;
    // The callback drops the registry's arguments; `changed` has to call ReadSimValue for the new
    // text.
    const auto status = registry::NotifyCallback(
        Key::LocalMachine, registry::kEmulationKey, SimValueName(which),
        [changed = std::move(changed)](registry::Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t) {
            changed();
        },
        0, watch);
    return status == registry::ERROR_SUCCESS ? watch : 0;
}

bool ParseSimValue(std::string_view word, SimValue &which)
{
    struct Name {
        std::string_view word;
        SimValue value;
    };
    constexpr Name kNames[] = {
        {"imsi", SimValue::Imsi}, {"meid", SimValue::Meid}, {"nai", SimValue::Nai}, {"msisdn", SimValue::Msisdn}};
    // Matching is case-sensitive: "imsi" is found, "IMSI" is not, and `which` then keeps its old
    // value.
    for (const Name &name : kNames) {
        if (name.word == word) {
            which = name.value;
            return true;
        }
    }
    return false;
}

} // namespace platform::phone
