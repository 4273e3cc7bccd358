/*
 * Reads launch entries kept as numbered subkeys of one machine-wide registry key. The object holds
 * that key open for its whole life to list the subkeys, while EntryKey builds a separate accessor
 * for one slot from the stored path.
 */
#include "services/launcher/RegistrySource.h"

#include "platform/registry/RegistryApi.h"

namespace Qxv::Services::Launcher {

namespace reg = platform::registry;

// A failed open leaves m_key at 0, the mark for "not open" that IsOpen, SubkeyNames and the
// destructor test.
RegistrySource::RegistrySource(const Bstrlib::BString &keyPath) : m_path(keyPath), m_key(0)
{
    reg::Key key = reg::Key::Null;
    if (reg::OpenKey(reg::HKEY_LOCAL_MACHINE, keyPath.view(), reg::KEY_READ, key) == reg::ERROR_SUCCESS)
        m_key = static_cast<std::uint32_t>(key);
}

RegistrySource::~RegistrySource()
{
    if (m_key)
        reg::CloseKey(static_cast<reg::Key>(m_key));
}

bool RegistrySource::IsOpen() const noexcept
{
    return m_key != 0;
}

bool RegistrySource::SubkeyNames(std::vector<std::u16string> &names) const
{
    names.clear();
    if (!m_key)
        return false;
    // Only the end-of-items status counts as success; on another error the names read so far stay
    // in the list.
    for (std::uint32_t index = 0;; ++index) {
        std::u16string name;
        const reg::Status status = reg::EnumKey(static_cast<reg::Key>(m_key), index, name);
        if (status == reg::ERROR_NO_MORE_ITEMS)
            return true;
        if (status != reg::ERROR_SUCCESS)
            return false;
        names.push_back(std::move(name));
    }
}

// Uses the path, not the open key: slot 3 gives the key path followed by "\3".
std::shared_ptr<RegistryKey> RegistrySource::EntryKey(int slot) const
{
    Bstrlib::BString path = m_path;
    Bstrlib::BString number;
    number.format(u"%d", slot);
    path += u"\\";
    path += number;
    return std::make_shared<RegistryKey>(reg::HKEY_LOCAL_MACHINE, path);
}

bool RegistrySource::ParseSlot(std::u16string_view name, int limit, int &slot)
{
    // A long name is compared whole: it is no number, whatever it starts with.
    if (name.empty() || name.size() >= kMaxSubkeyName)
        return false;
    long value = 0;
    for (char16_t unit : name) {
        if (unit < u'0' || unit > u'9')
            return false;
        value = value * 10 + (unit - u'0');
        // Testing after each digit also keeps the value from overflowing on long names. With limit
        // 8, "12" gives 1, then 12, and is refused. The slot is written only on success.
        if (value > limit)
            return false;
    }
    slot = int(value);
    return true;
}

Bstrlib::BString RegistrySource::ReadString(RegistryKey &entry, const char16_t *name)
{
    Bstrlib::BString value;
    if (!entry.GetString(name, value))
        return Bstrlib::BString(u"");
    return value;
}

// A value that is missing or cannot be read counts as false, like a stored 0.
bool RegistrySource::ReadBool(RegistryKey &entry, const char16_t *name)
{
    std::uint32_t value = 0;
    return entry.GetDWORD(name, value) && value != 0;
}

} // namespace Qxv::Services::Launcher
