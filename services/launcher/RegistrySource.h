#pragma once
// What the registry sources of launch entries share: a key under HKLM with one
// subkey per entry, named by the entry's slot number in decimal.
#include "foundation/BString.h"
#include "foundation/RegistryKey.h"

#include <memory>
#include <string>
#include <vector>

namespace Qxv::Services::Launcher {

class RegistrySource {
public:
    // Subkey names of this length or more are no slot names.
    static constexpr std::size_t kMaxSubkeyName = 260;

    // Opens the key for reading; false when it cannot be opened.
    explicit RegistrySource(const Bstrlib::BString &keyPath);
    ~RegistrySource();
    RegistrySource(const RegistrySource &) = delete;
    RegistrySource &operator=(const RegistrySource &) = delete;

    bool IsOpen() const noexcept;
    // The names of the subkeys in the registry's order; false when they cannot be listed.
    bool SubkeyNames(std::vector<std::u16string> &names) const;
    // The entry's value reader and writer, bound to its subkey.
    std::shared_ptr<RegistryKey> EntryKey(int slot) const;

    // The slot a subkey name gives: decimal digits only, at most `limit`.
    static bool ParseSlot(std::u16string_view name, int limit, int &slot);

    static Bstrlib::BString ReadString(RegistryKey &entry, const char16_t *name);
    static bool ReadBool(RegistryKey &entry, const char16_t *name);

private:
    Bstrlib::BString m_path;
    std::uint32_t m_key;
};

} // namespace Qxv::Services::Launcher
