#pragma once
// A file that replaces another only once it is whole, as ReplacementFile does,
// for a large file that may be abandoned at any point (a download). Its bytes go
// to a file without a name in the target's folder (reached from the device root
// without following a link), so nothing of it is left behind when the writer
// drops it or the process ends in the middle, killed or not: the system frees an
// unnamed file with its last descriptor. Commit syncs it, gives it a name beside
// the target and renames that over the target in one step. Where the folder's file
// system has no unnamed files (a storage card's), the bytes go to a named part file
// beside the target (`<target>.download-<six hex digits>`), removed when the file is
// dropped; one that a killed process left is removed by SweepParts. The writer holds
// a lock on its file until the file is in place or gone, so that no sweep removes
// a part file in use. A large file is flushed to the disk on a thread of its own
// while it is still being written, 8 MiB at a time, so that the sync of Commit
// waits for its last part only and the writer never waits for the disk's flush.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fs/DiskFlusher.h"
#include "platform/io/UniqueFd.h"

namespace platform::fs {

class UnnamedReplacementFile {
public:
    UnnamedReplacementFile();
    ~UnnamedReplacementFile();
    UnnamedReplacementFile(const UnnamedReplacementFile &) = delete;
    UnnamedReplacementFile &operator=(const UnnamedReplacementFile &) = delete;

    // Makes the file for the target (a device path); false when the folder cannot
    // take it or a link stands on the way. Discards what was open first.
    bool Create(std::u16string_view targetCePath);
    bool IsOpen() const noexcept { return m_fd.Valid(); }
    // Whether the bytes go to a file without a name (false: a named one, or none).
    bool IsUnnamed() const noexcept { return m_fd.Valid() && m_part.empty(); }
    // All of the bytes, or false.
    bool Write(const void *data, std::size_t size);
    // Empties the file.
    bool Truncate();
    // Syncs, closes and puts the file in the target's place; false leaves the
    // target untouched (and nothing of the file stays).
    bool Commit();
    // Closes the file; nothing of it stays.
    void Discard();

    // Removes the part files below `folder` (a host path, taken as it is) that no
    // writer holds: those of a process that ended without dropping them. No link
    // below `folder` is followed. The number removed.
    static int SweepParts(const std::string &folder);
    // Whether a file name is one of a part file.
    static bool IsPartName(std::string_view name);

private:
    io::UniqueFd m_folder; // the target's folder, as reached at Create
    io::UniqueFd m_fd;     // the file, unnamed or not, and its lock
    std::string m_target;  // its name within m_folder
    std::string m_part;    // the named file's name within m_folder; empty for an unnamed one
    // Flushes as the file grows; ended before the file is closed.
    DiskFlusher::Steps m_flushes;
};

} // namespace platform::fs
