#pragma once
// An empty device root of its own for one test (registry included), with helpers to
// put files into it; removed afterwards.
#include "platform/fs/DeviceRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace testsupport {

class ScratchDeviceRoot {
public:
    ScratchDeviceRoot()
    {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "trelin-scratch-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
        std::filesystem::create_directories(m_path + "/Windows");
        platform::fs::SetDeviceRoot(m_path);
    }
    ~ScratchDeviceRoot()
    {
        platform::fs::SetDeviceRoot({});
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDeviceRoot(const ScratchDeviceRoot &) = delete;
    ScratchDeviceRoot &operator=(const ScratchDeviceRoot &) = delete;

    const std::string &Path() const { return m_path; }
    // The host path of a root-relative path written with slashes.
    std::string Host(std::string_view relative) const { return m_path + "/" + std::string(relative); }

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
    std::string m_path;
};

} // namespace testsupport
