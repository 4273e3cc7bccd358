/*
 * Fills operator entries from their registry slots and repairs paths whose file is not found.
 */
#include "services/launcher/OperatorBuilder.h"

#include "platform/fs/FileAttributes.h"
#include "platform/fs/SpecialFolder.h"
#include "services/launcher/SlotReader.h"

namespace Qxv::Services::Launcher {

bool OperatorBuilder::Read(const Bstrlib::BString &source, std::vector<OperatorItem> &items)
{
    return ReadSlots(source, items, kLastSlot, [](OperatorItem &item, RegistryKey &entry) {
        Bstrlib::BString path = RegistrySource::ReadString(entry, u"Path");
        item.SetName(RegistrySource::ReadString(entry, u"DispName"));
        item.SetIconPath(RegistrySource::ReadString(entry, u"IconPath"));
        std::u16string programs;
        // The path is replaced only if the file is missing and the programs folder is known;
        // otherwise it stays as read. Only the last part is kept: in "D:\Old\Tool.lnk" the
        // separator is at 6, so "\Tool.lnk" is appended to the folder. The new path is not checked
        // again.
        if (platform::fs::GetFileAttributes(path.view()) == platform::fs::INVALID_FILE_ATTRIBUTES &&
            platform::fs::GetSpecialFolderPath(platform::fs::CSIDL_PROGRAMS, programs)) {
            const int separator = path.reversefind(u'\\', path.length() - 1);
            // A bare file name gets its separator, so that it lands inside the folder.
            path = Bstrlib::BString(programs) + (separator >= 0 ? path.substr(separator) : Bstrlib::BString(u"\\") + path);
        }
        item.SetPath(path);
    });
}

} // namespace Qxv::Services::Launcher
