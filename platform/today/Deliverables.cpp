/*
 * Makes built programs reachable by their phone names. LinkDeliverables walks the table, joins
 * each build path to the given folder and passes the files that exist to LinkIntoDevice, which
 * turns the phone path into a host path and links it below the device root. An absent file or a
 * refused link is left out of the result and does not end the walk.
 */
#include "platform/today/Deliverables.h"

#include "platform/fs/CePath.h"
#include "platform/fs/HostFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::today {

const std::vector<Deliverable> &Deliverables()
{
    // The second value is a path relative to the build folder and may name a subfolder.
    static const std::vector<Deliverable> list = {
        {u"trelin.exe", "Trelin"},
        {u"TrelinActivateToday.exe", "TrelinActivateToday"},
        {u"libTrelinToday.so", "libTrelinToday.so"},
        {u"libTrelinDesktop.so", "libTrelinDesktop.so"},
        {u"vidora.exe", "vidora"},
        {u"tmail.exe", "tmail"},
        {u"Sonorel_eng.exe", "platform/Sonorel_eng"},
        {u"Pictrove.exe", "platform/Pictrove"},
    };
    return list;
}

bool LinkIntoDevice(std::u16string_view phonePath, const std::string &hostFile)
{
    // Through real folders of the root only, in place of a link and never of a file.
    const std::string path = platform::fs::HostPath(phonePath);
    std::string root, relative;
    if (!platform::fs::SplitAtDeviceRoot(path, root, relative))
        return false;
    // Only the part before the last slash is made as a folder: "Windows/trelin.exe" asks for
    // "Windows", a bare name for none.
    const size_t slash = relative.rfind('/');
    if (slash != std::string::npos)
        platform::fs::MakeFolderBelow(root, relative.substr(0, slash), 0700);
    return platform::fs::LinkBelow(root, relative, hostFile) == platform::fs::FileRefusal::None;
}

std::vector<std::u16string> LinkDeliverables(const std::string &folder)
{
    std::vector<std::u16string> linked;
    for (const Deliverable &deliverable : Deliverables()) {
        const std::string file = folder + "/" + deliverable.built;
        if (access(file.c_str(), F_OK) != 0)
            continue;
        const std::u16string phonePath = std::u16string(u"\\Windows\\") + deliverable.phoneName;
        if (LinkIntoDevice(phonePath, file))
            linked.push_back(phonePath);
    }
    return linked;
}

} // namespace platform::today
