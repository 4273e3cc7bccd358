#pragma once
// A private device root and runtime folder for one test, removed afterwards, so
// that the registry, sockets and locks of a test never meet anybody else's.
#include "platform/fs/DeviceRoot.h"
#include "platform/process/RuntimeFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace shelltest {

class TempDevice {
public:
    TempDevice()
    {
        char pattern[] = "/tmp/trelin-shell-XXXXXX";
        const char *made = mkdtemp(pattern);
        m_base = made ? made : "";
        std::filesystem::create_directories(Root());
        std::filesystem::create_directories(Runtime());
        std::filesystem::permissions(Runtime(), std::filesystem::perms::owner_all);
        platform::fs::SetDeviceRoot(Root());
        platform::process::SetRuntimeFolder(Runtime());
    }
    ~TempDevice()
    {
        platform::fs::SetDeviceRoot({});
        platform::process::SetRuntimeFolder({});
        std::error_code ignored;
        std::filesystem::remove_all(m_base, ignored);
    }
    TempDevice(const TempDevice &) = delete;
    TempDevice &operator=(const TempDevice &) = delete;

    std::string Root() const { return m_base + "/device"; }
    std::string Runtime() const { return m_base + "/run"; }
    std::string Base() const { return m_base; }

private:
    std::string m_base;
};

} // namespace shelltest
