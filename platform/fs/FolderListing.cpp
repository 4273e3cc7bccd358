/*
 * Wraps a directory stream around a folder that OpenFolderForReading has checked; Next and Look
 * both work on that one open folder.
 */
#include "platform/fs/FolderListing.h"

#include "platform/fs/HostFile.h"
#include "platform/io/UniqueFd.h"

namespace platform::fs {

FolderListing::FolderListing(const std::string &hostFolder)
{
    io::UniqueFd folder;
    try {
        folder.Reset(OpenFolderForReading(hostFolder));
    } catch (...) {
        // An exception leaves m_dir null, so the listing is simply not open.
        return; // no device root to list below
    }
    if (!folder)
        return;
    // On success the stream owns the descriptor, so the guard must let go or it would be closed
    // twice.
    m_dir = ::fdopendir(folder.Get());
    if (m_dir)
        folder.Release(); // closed with the listing
}

FolderListing::~FolderListing()
{
    if (m_dir)
        ::closedir(m_dir);
}

bool FolderListing::Next(std::string &name)
{
    if (!m_dir)
        return false;
    while (const dirent *entry = ::readdir(m_dir)) {
        name = entry->d_name;
        if (name != "." && name != "..")
            return true;
    }
    return false;
}

bool FolderListing::Look(const std::string &name, struct stat &info, bool throughLink) const
{
    // A slash would let the lookup leave the listed folder.
    return m_dir && name.find('/') == std::string::npos &&
           ::fstatat(::dirfd(m_dir), name.c_str(), &info, throughLink ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace platform::fs
