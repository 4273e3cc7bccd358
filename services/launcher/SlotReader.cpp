/*
 * Writes one launcher entry back to the registry, as the counterpart of ReadSlots: the key must
 * open and the index must lie in range before the entry's subkey is asked for.
 */
#include "services/launcher/SlotReader.h"

#include "foundation/DebugPrint.h"

namespace Qxv::Services::Launcher {

bool WriteEntry(const Bstrlib::BString &keyPath, int index, int limit, const Bstrlib::BString &path,
                const Bstrlib::BString &name, const Bstrlib::BString &iconPath)
{
    const RegistrySource source(keyPath);
    if (!source.IsOpen())
        return false;
    // A subkey outside the slots would never be read back.
    if (index < 0 || index > limit) {
        DebugPrint(u"[LaunchManager::Update] no slot %d under \"%ls\"", index, static_cast<const char16_t *>(keyPath));
        return false;
    }
    const std::shared_ptr<RegistryKey> entry = source.EntryKey(index);
    // All three writes are tried before their results are combined, so a failed "Path" does not
    // hold back "DispName" or "IconPath". A false return can therefore leave the entry partly
    // updated.
    const bool pathWritten = entry->SetString(u"Path", path);
    const bool nameWritten = entry->SetString(u"DispName", name);
    const bool iconWritten = entry->SetString(u"IconPath", iconPath);
    return pathWritten && nameWritten && iconWritten;
}

} // namespace Qxv::Services::Launcher
