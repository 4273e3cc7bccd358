/*
 * Maps program entries to and from their registry slots; Read and Write must agree on what each
 * value means.
 */
#include "services/launcher/ProgramBuilder.h"

#include "services/launcher/SlotReader.h"

namespace Qxv::Services::Launcher {

bool ProgramBuilder::Read(const Bstrlib::BString &source, std::vector<ProgramItem> &items)
{
    return ReadSlots(source, items, kLastSlot, [](ProgramItem &item, RegistryKey &entry) {
        // A value that cannot be read becomes an empty string, so the entry is still filled.
        item.SetPath(RegistrySource::ReadString(entry, u"Path"));
        item.SetName(RegistrySource::ReadString(entry, u"DispName"));
        item.SetIconPath(RegistrySource::ReadString(entry, u"IconPath"));
    });
}

bool ProgramBuilder::Write(const Bstrlib::BString &target, const ProgramItem &item)
{
    // The item's index names the slot, with the same upper limit as Read.
    return WriteEntry(target, item.GetIndex(), kLastSlot, item.GetPath(), item.GetName(), item.GetIconPath());
}

} // namespace Qxv::Services::Launcher
