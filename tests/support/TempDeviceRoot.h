#pragma once
// A device root of its own for one test: an empty folder "device" inside a private
// temporary folder, removed with all it holds when the object goes (every
// program's own root is TestDeviceRoot; one made from the bundled content is
// ContentDeviceRoot). While it lives it is the process's device root, unless it
// is made as a plain folder; made as a whole device it also gives the process a
// private runtime folder beside it, so that the sockets and locks of one test
// never meet another's. The environment's choices return when it goes.
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/text/Utf.h"
#include "tests/support/SharedIndexes.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testsupport {

class TempDeviceRoot {
public:
    enum class Use {
        Folder,     // a folder only: the process's device root stays as it is
        DeviceRoot, // the process's device root
        Device,     // the process's device root and runtime folder
    };
    // Disk, or memory (where there is /dev/shm) for tests of many durable writes.
    enum class Storage { Disk, Memory };

    explicit TempDeviceRoot(Use use = Use::DeviceRoot, Storage storage = Storage::Disk) : m_use(use)
    {
        m_inMemory = storage == Storage::Memory && std::filesystem::is_directory("/dev/shm");
        const std::filesystem::path base = m_inMemory ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "trelin-device-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("TempDeviceRoot could not create a temporary folder");
        m_base = pattern;
        m_root = m_base + "/device";
        std::filesystem::create_directory(m_root);
        if (m_use == Use::Folder)
            return;
        platform::fs::SetDeviceRoot(m_root);
        if (m_use == Use::Device) {
            std::filesystem::create_directory(RuntimeFolder());
            std::filesystem::permissions(RuntimeFolder(), std::filesystem::perms::owner_all);
            platform::fs::SetRuntimeFolder(RuntimeFolder());
        }
    }
    ~TempDeviceRoot()
    {
        if (m_use == Use::Device)
            platform::fs::SetRuntimeFolder({});
        if (m_use != Use::Folder)
            platform::fs::SetDeviceRoot({});
        std::error_code ignored;
        // A test may have taken the write right from the root itself.
        std::filesystem::permissions(m_root, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        RemoveSharedIndexes(m_base);
        std::filesystem::remove_all(m_base, ignored);
    }
    TempDeviceRoot(const TempDeviceRoot &) = delete;
    TempDeviceRoot &operator=(const TempDeviceRoot &) = delete;

    // The root as the host sees it, and a file in it.
    const std::string &Path() const { return m_root; }
    std::string HostPath(const std::string &relative) const { return m_root + "/" + relative; }
    // The same file as the device names it ("\a\b.txt" for "a/b.txt").
    static std::u16string DevicePath(const std::string &relative)
    {
        std::u16string path = u"\\" + platform::text::FromUtf8(relative);
        std::replace(path.begin(), path.end(), u'/', u'\\');
        return path;
    }
    // A place beside the root, outside the device but removed with it.
    std::string Beside(const std::string &name) const { return m_base + "/" + name; }
    std::string RuntimeFolder() const { return Beside("run"); }
    bool InMemory() const { return m_inMemory; }

    void WriteFile(const std::string &relative, const std::string &bytes) const
    {
        std::ofstream(HostPath(relative), std::ios::binary) << bytes;
    }

    // The host path of a root-relative path written with slashes.
    std::string Host(std::string_view relative) const { return m_root + "/" + std::string(relative); }
    // Writes a file, making its folders.
    void Write(std::string_view relative, std::string_view bytes) const
    {
        const std::filesystem::path path = Host(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    template <class Bytes>
    void WriteBytes(std::string_view relative, const Bytes &bytes) const
    {
        Write(relative, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    }
    void MakeFolder(std::string_view relative) const { std::filesystem::create_directories(Host(relative)); }

private:
    Use m_use;
    bool m_inMemory = false;
    std::string m_base;
    std::string m_root;
};

} // namespace testsupport
