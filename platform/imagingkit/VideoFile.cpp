/*
 * Opens a video file for the decoder by confining the path to the device root, opening it under
 * the size limit and measuring it, with a reason given for each refusal.
 */
#include "platform/imagingkit/VideoFile.h"

#include <sys/stat.h>

#include "platform/fs/ConfinedPath.h"
#include "platform/fs/HostFile.h"
#include "platform/imagingkit/VideoLimits.h"

namespace platform::imagingkit {

bool OpenVideoFile(std::u16string_view cePath, VideoFile &file, std::string &why)
{
    file = VideoFile();
    why.clear();
    std::string host;
    if (!fs::ConfinedHostPath(cePath, host)) {
        why = "it leads out of the device root";
        return false;
    }
    fs::FileRefusal refusal = fs::FileRefusal::None;
    io::UniqueFd fd(fs::OpenForReading(host, kMaxVideoFileBytes, &refusal));
    if (!fd) {
        why = refusal == fs::FileRefusal::TooLarge
                  ? "larger than " + std::to_string(kMaxVideoFileBytes >> 20) + " MiB, more than a video may be"
                  : fs::Describe(refusal);
        return false;
    }
    struct stat info;
    // Measured on the open descriptor, not the path, so the size belongs to the very file that
    // will be read.
    if (::fstat(fd.Get(), &info) != 0 || info.st_size <= 0) {
        why = "an empty file";
        return false;
    }
    file.fd = std::move(fd);
    file.size = info.st_size;
    return true;
}

} // namespace platform::imagingkit
