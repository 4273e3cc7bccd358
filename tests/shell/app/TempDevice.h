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
        // The host's top folder is reachable inside the root too, so a file of the
        // root opens by DevicePath whether a reader maps paths through the root or not.
        const std::filesystem::path top = *std::next(std::filesystem::path(m_base).begin());
        std::filesystem::create_directory_symlink(std::filesystem::path("/") / top, std::filesystem::path(Root()) / top);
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
    // The device path of a file in the root ("\\tmp\\...\\device\\name").
    std::u16string DevicePath(const std::string &relative) const
    {
        std::u16string path;
        for (char c : Root() + "/" + relative)
            path.push_back(c == '/' ? u'\\' : char16_t(c));
        return path;
    }

private:
    std::string m_base;
};

} // namespace shelltest
