// The device's fonts folder is read at the shell's start (the status strip's font
// looks for its family there first). Whatever a person or a program puts there, a
// FIFO named as a font or a font that links out of the device root, the start goes
// on to the home page, and nothing outside the root is read.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

namespace fs = std::filesystem;

// When the file was last read, as the file system keeps it.
timespec LastRead(const std::string &path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_atim;
}

// Sets the file's last read far back: a later read moves it even where the file
// system notes reads only now and then (relatime).
void ReadLongAgo(const std::string &path)
{
    const timespec times[2] = {{1000000000, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(DeviceFontsStartTest, AFifoOrALinkOutAmongTheDevicesFontsNeitherHoldsTheStartNorIsRead)
{
    shelltest::CheckedShell shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    const std::string fonts = shell.DevicePath("Windows/Fonts");
    fs::create_directories(fonts);
    // First in name order, so they are the first font files read.
    ASSERT_EQ(::mkfifo((fonts + "/Aaa.ttf").c_str(), 0600), 0);
    const std::string outside = shell.Base() + "/outside.ttf";
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", outside);
    fs::create_symlink(outside, fonts + "/Aab.ttf");
    ReadLongAgo(outside);
    const timespec before = LastRead(outside);

    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(shell.StartAtHome({}, std::chrono::seconds(60))) << "the start waits on the fonts folder";
    const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "home page shown " << took << " s after the start, with a FIFO among the fonts\n";
    RecordProperty("seconds_to_home", std::to_string(took));

    const timespec after = LastRead(outside);
    EXPECT_TRUE(after.tv_sec == before.tv_sec && after.tv_nsec == before.tv_nsec)
        << "the font outside the device root was read through the link";
    EXPECT_EQ(shell.RunInstance({"--close"}), 0);
    EXPECT_EQ(shell.Wait(), 0) << shell.Log();

    // The check sees a read: reading the file itself moves the time.
    std::ifstream(outside, std::ios::binary).get();
    const timespec read = LastRead(outside);
    EXPECT_FALSE(read.tv_sec == before.tv_sec && read.tv_nsec == before.tv_nsec)
        << "this file system does not note reads, so the check above sees nothing";
}

} // namespace
