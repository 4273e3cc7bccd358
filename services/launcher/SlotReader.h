#pragma once
// The read of a registry source into a manager's list: the list gets one item per
// subkey, and each subkey named by a slot below that count fills the item of its
// slot. Items that stay keep their fields and icons; a slot no subkey names keeps
// what it held.
#include "services/launcher/RegistrySource.h"

#include <vector>

namespace Qxv::Services::Launcher {

template <class Item, class ReadEntry>
bool ReadSlots(const Bstrlib::BString &keyPath, std::vector<Item> &items, int limit, ReadEntry readEntry)
{
    const RegistrySource source(keyPath);
    if (!source.IsOpen())
        return false;
    std::vector<std::u16string> names;
    if (!source.SubkeyNames(names))
        return true;
    const int count = int(names.size());
    items.resize(std::size_t(count));
    for (const std::u16string &name : names) {
        int slot = 0;
        if (!RegistrySource::ParseSlot(name, limit, slot) || slot >= count)
            continue;
        Item &item = items[std::size_t(slot)];
        readEntry(item, *source.EntryKey(slot));
        item.SetIndex(slot);
    }
    return true;
}

// Writes an entry's path, name and image path to the subkey of its index.
bool WriteEntry(const Bstrlib::BString &keyPath, int index, int limit, const Bstrlib::BString &path,
                const Bstrlib::BString &name, const Bstrlib::BString &iconPath);

} // namespace Qxv::Services::Launcher
