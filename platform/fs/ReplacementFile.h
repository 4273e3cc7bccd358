#pragma once
// A file that replaces another only once it is whole: its bytes go to a new
// private file beside the target, which Commit syncs and renames over the target
// in one step. The folder is reached from the device root without following a
// link, so the file is never made outside it. A large file is flushed to the disk
// on a thread of its own while it is still being written, so that the sync of
// Commit waits for its last part only. Until then (and after Discard or
// destruction) the target stays as it was.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fs/DiskFlusher.h"
#include "platform/io/UniqueFd.h"

namespace platform::fs {

class ReplacementFile {
public:
    ReplacementFile();
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Makes the temporary file beside the target (a device path); false when the
    // folder cannot take it or a link stands on the way. Discards what was open first.
    bool Create(std::u16string_view targetCePath);
    // The same for a target given by its host path inside the device root.
    bool CreateInDeviceRoot(const std::string &hostTarget);
    // The same for a target `relative` to a host folder (the runtime folder): nothing
    // on the way below the folder may be a link.
    bool CreateBelow(const std::string &folder, std::string_view relative);
    bool IsOpen() const noexcept { return m_fd.Valid(); }
    // All of the bytes, or false.
    bool Write(const void *data, std::size_t size);
    // Empties the temporary file.
    bool Truncate();
    // Syncs, closes and renames over the target; false leaves the target untouched.
    bool Commit();
    // Closes and removes the temporary file.
    void Discard();

private:
    io::UniqueFd m_folder; // the target's folder, as reached at Create
    io::UniqueFd m_fd;
    std::string m_temporary; // names within m_folder
    std::string m_target;
    // Flushes as the file grows; ended before the file is closed.
    DiskFlusher::Steps m_flushes;
};

// Removes a file of the device, reached as RemoveInDeviceRoot reaches one (no
// link followed on the way); false when there was none or it stays.
bool RemoveFile(std::u16string_view cePath);
// Whether a device path names anything (file or folder).
bool PathExists(std::u16string_view cePath);

} // namespace platform::fs
