#pragma once
// Listing a folder that content, a peer or a person can put in the device root.
// The folder is opened under the reader's rule (OpenFolderForReading: a link that
// stays inside the device root is followed, one out of it refused, nothing waited
// on) and read from that descriptor, so a folder swapped for a link out once it
// was checked lists nothing of what lies outside, and each entry is looked at in
// the folder that was listed, not by its path.
#include <dirent.h>
#include <sys/stat.h>

#include <string>

namespace platform::fs {

class FolderListing {
public:
    explicit FolderListing(const std::string &hostFolder);
    ~FolderListing();
    FolderListing(const FolderListing &) = delete;
    FolderListing &operator=(const FolderListing &) = delete;

    // False when the folder was refused or is missing: nothing is listed.
    bool IsOpen() const { return m_dir != nullptr; }
    // The next entry's name, "." and ".." skipped; false at the end.
    bool Next(std::string &name);
    // What stands at the entry: the entry itself (a link as a link), or with
    // `throughLink` what a link there leads to. False when it is gone.
    bool Look(const std::string &name, struct stat &info, bool throughLink = false) const;

private:
    DIR *m_dir = nullptr;
};

} // namespace platform::fs
