#pragma once
// What the tests of the running home screen share: the programs it started (the
// platform's start log), and whether its own picture or the shell's is in front.
#include "platform/today/HomeLook.h"
#include "tests/shell/process/ShellProcess.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace hometest {

struct Start {
    int pid = 0;
    std::string program;
    std::vector<std::string> arguments;
};

inline std::vector<Start> Starts(const shelltest::ShellProcess &home)
{
    std::vector<Start> starts;
    std::ifstream file(home.Base() + "/run/process-starts.log");
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        std::string field;
        std::vector<std::string> all;
        while (std::getline(fields, field, '\t'))
            all.push_back(field);
        if (all.size() < 4)
            continue;
        Start start;
        start.pid = std::atoi(all[0].c_str());
        start.program = all[2];
        start.arguments.assign(all.begin() + 4, all.end());
        starts.push_back(start);
    }
    return starts;
}

inline std::vector<int> ShellPids(const shelltest::ShellProcess &home)
{
    std::vector<int> pids;
    for (const Start &start : Starts(home))
        if (start.program == "\\windows\\trelin.exe" && start.pid > 0)
            pids.push_back(start.pid);
    return pids;
}

// The home screen, not the shell, is on top: its own background below the item.
inline bool HomeOnTop(const shelltest::Picture &picture)
{
    const uint32_t background = platform::today::HomeLook::ToXrgb(platform::today::HomeLook::Background(560));
    const shelltest::Rgb p = picture.At(4, 560);
    return shelltest::Near(p, {int(background >> 16), int((background >> 8) & 0xFF), int(background & 0xFF)}, 2);
}

// A new shell started (the given number of starts in all), its window up and on
// top of the home screen.
inline bool WaitForShell(shelltest::ShellProcess &home, size_t starts)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (ShellPids(home).size() >= starts && home.RunScreen({"wait"}) == 0 && !HomeOnTop(home.Shot()))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace hometest
