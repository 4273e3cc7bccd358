#pragma once
// A private emulated phone for one fuzz process, in memory where the machine has
// /dev/shm (the readers' files and registry are written for every input). A
// fuzzer ends without running destructors, so nothing removes the folder when the
// process goes: it is named after the process instead, and each start removes the
// folders that ended processes of the same target left.
#include "platform/debug/DebugOutput.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/RuntimeFolder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace fuzzdevice {

namespace fs = std::filesystem;

// The process's own folder for the target, made on first use.
inline const std::string &Folder(std::string_view target)
{
    static const std::string folder = [&] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        const std::string prefix = "trelin-fuzz-" + std::string(target) + "-";
        std::error_code ignored;
        for (const fs::directory_entry &entry : fs::directory_iterator(base, ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.compare(0, prefix.size(), prefix) != 0)
                continue;
            const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            if (pid > 0 && pid != long(getpid()) && kill(pid_t(pid), 0) != 0 && errno == ESRCH)
                fs::remove_all(entry.path(), ignored);
        }
        const fs::path own = base / (prefix + std::to_string(getpid()));
        fs::remove_all(own, ignored);
        fs::create_directories(own);
        fs::permissions(own, fs::perms::owner_all);
        return own.string();
    }();
    return folder;
}

// A device root in the folder, made the process's device root, with a private
// runtime folder beside it (for the registry's watches and the dispatcher).
inline const std::string &Root(std::string_view target)
{
    static const std::string root = [&] {
        const std::string folder = Folder(target);
        const std::string device = folder + "/device";
        const std::string run = folder + "/run";
        fs::create_directories(device);
        fs::create_directories(run);
        fs::permissions(run, fs::perms::owner_all);
        platform::fs::SetDeviceRoot(device);
        platform::fs::SetRuntimeFolder(run);
        return device;
    }();
    return root;
}

// Drops the readers' debug lines: written out, they cost more than the reads.
inline void Quiet()
{
    static const bool quiet = [] {
        platform::debug::SetCapture([](std::u16string_view) {});
        return true;
    }();
    (void)quiet;
}

// Writes a file below the root, making its folders.
inline void Write(const std::string &root, std::string_view relative, std::string_view bytes)
{
    const fs::path path = fs::path(root) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace fuzzdevice
