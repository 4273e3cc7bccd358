// What of our own code the shell keeps resident once it has started and the home
// page stands still. The kernel maps a program's pages in 64 KiB blocks around each
// page it runs, so the functions the start runs lie together at the front of each
// text (cmake/StartupFunctions.txt); when that list falls behind the code, the start
// touches blocks all over the text and nearly all of it stays resident (a megabyte
// or two of the still page's memory).
#include "tests/shell/process/ShellProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using shelltest::ShellProcess;

namespace {

struct Resident {
    std::size_t pages = 0;
    std::size_t resident = 0;
};

// The executable mappings of the process whose file has the given name: pages, and
// pages present (the page map's present bit, readable without privileges).
Resident ResidentText(pid_t pid, const std::string &file)
{
    Resident found;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream maps(proc + "/maps");
    const int pagemap = open((proc + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC);
    if (pagemap < 0)
        return found;
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode >> path;
        if (permissions.size() < 3 || permissions[2] != 'x' || std::filesystem::path(path).filename() != file)
            continue;
        const std::size_t dash = range.find('-');
        const std::uintptr_t start = std::stoull(range.substr(0, dash), nullptr, 16);
        const std::uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        for (std::uintptr_t at = start; at < end; at += page) {
            std::uint64_t entry = 0;
            if (pread(pagemap, &entry, sizeof entry, off_t(at / page * sizeof entry)) != ssize_t(sizeof entry))
                break;
            ++found.pages;
            found.resident += (entry >> 63) & 1;
        }
    }
    close(pagemap);
    return found;
}

TEST(StartFootprintProcessTest, TheStartKeepsLittleOfOurCodeResident)
{
#if !TRELIN_STARTUP_ORDER_APPLIES
    GTEST_SKIP() << "the start-up functions are placed together only by the LLVM linker in a normal build";
#endif
    ShellProcess shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    ASSERT_TRUE(shell.Start());
    ASSERT_TRUE(shell.WaitForLog("Navigate in complete: Trelin://home.page")) << shell.Log();
    // The rest that follows the first page (its trim) comes a moment after.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(shell.Running()) << shell.Log();

    // Placed together, the start keeps about a quarter of the three texts resident;
    // from a list that had fallen behind, two thirds.
    Resident all;
    std::string each;
    for (const char *file : {"Trelin", "libtavra.so", "libtrelinplatform.so"}) {
        const Resident text = ResidentText(shell.Pid(), file);
        EXPECT_GT(text.pages, 0u) << file << " is not mapped";
        all.pages += text.pages;
        all.resident += text.resident;
        each +=
            std::string(file) + " " + std::to_string(text.resident) + " of " + std::to_string(text.pages) + " pages; ";
    }
    ASSERT_GT(all.resident, 0u) << "no page read as resident: " << each;
    RecordProperty("resident_text_pages", int(all.resident));
    EXPECT_LE(all.resident * 100, all.pages * 45)
        << "the start touched code all over the texts (" << each
        << "): write cmake/StartupFunctions.txt again from a profile (cmake/StartupFunctions.cmake)";
}

} // namespace
