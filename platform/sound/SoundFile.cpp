/*
 * Opens a sound file by its device path under one size limit, or just reports why it would not
 * open.
 */
#include "platform/sound/SoundFile.h"

#include "platform/fs/OpenPath.h"
#include "platform/io/UniqueFd.h"

namespace platform::sound {

int OpenSoundFile(std::u16string_view cePath, fs::FileRefusal *why)
{
    if (cePath.empty()) {
        if (why)
            *why = fs::FileRefusal::Missing;
        return -1;
    }
    return fs::OpenForReading(fs::OpenPath(cePath), kMaxSoundFileBytes, why);
}

fs::FileRefusal CheckSoundFile(std::u16string_view cePath)
{
    fs::FileRefusal why = fs::FileRefusal::None;
    // The descriptor is closed on return, since only the reason is wanted.
    const io::UniqueFd fd(OpenSoundFile(cePath, &why));
    return why;
}

} // namespace platform::sound
