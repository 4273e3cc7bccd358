// Provisioning documents reach the configuration manager from any program on
// the phone: any text must be refused or answered, at bounded depth and size.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fs/DeviceRoot.h"
#include "platform/phone/Provisioning.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "trelin-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    platform::fs::SetDeviceRoot(pattern);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::u16string document(size / 2, u'\0');
    for (size_t i = 0; i < document.size(); ++i)
        document[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    std::u16string answer;
    platform::phone::ProcessConfigXML(document, platform::phone::CFGFLAG_PROCESS, answer);
    return 0;
}
