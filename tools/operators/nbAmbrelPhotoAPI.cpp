// Our own photo-upload library for the operator edition. A photo's upload status
// is the DWORD named by its file name under HKLM
// Software\Trelin\EmulatedDevice\AmbrelPhotos (0, not uploaded, when there is
// none); an empty path fails. The emulated device's DWORD "AmbrelPhotosFails"
// set to 1 makes every call fail.
#include <cstdint>
#include <cstring>
#include <string>

#include "operators/ambrel/AmbrelEntryPoints.h"
#include "platform/registry/DeviceRegistry.h"

extern "C" __attribute__((visibility("default"))) int PAPIGetUploadStatus(const char16_t *path, void *record)
{
    using platform::registry::HKEY_LOCAL_MACHINE;
    namespace registry = platform::registry;
    if (!path || !*path || !record || registry::ReadDword(HKEY_LOCAL_MACHINE, registry::kEmulationKey, u"AmbrelPhotosFails"))
        return 0;
    const std::u16string key = std::u16string(registry::kEmulationKey) + u"\\AmbrelPhotos";
    std::u16string_view name(path);
    if (const std::size_t slash = name.find_last_of(u"\\/"); slash != std::u16string_view::npos)
        name.remove_prefix(slash + 1);
    const std::int32_t status = static_cast<std::int32_t>(registry::ReadDword(HKEY_LOCAL_MACHINE, key, name, 0));
    std::memcpy(record, &status, sizeof status);
    return 1;
}
