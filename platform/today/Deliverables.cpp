#include "platform/today/Deliverables.h"

#include "platform/fs/CePath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::today {

const std::vector<Deliverable> &Deliverables()
{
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
    const std::string path = platform::fs::HostPath(phonePath);
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode))
            return false;
        unlink(path.c_str());
    } else if (errno != ENOENT) {
        return false;
    }
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        mkdir(path.substr(0, slash).c_str(), 0700);
    return symlink(hostFile.c_str(), path.c_str()) == 0;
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
