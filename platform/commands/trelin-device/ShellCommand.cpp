// trelin-device shell: whether a shell runs in this runtime folder, found by its
// window as a later start of the shell finds it. Scripts that would start one (the
// run script) ask first, so that a second start cannot steer the running shell.
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <stdexcept>

namespace {

int ShellState(const std::vector<std::string> &args)
{
    if (!args.empty())
        throw std::runtime_error("expected no argument");
    const platform::window::HWND shell = platform::window::FindWindow(u"Trelin");
    const int pid = shell ? platform::window::GetWindowProcessId(shell) : 0;
    if (pid == 0) {
        std::printf("not running\n");
        return 1;
    }
    std::printf("running, process %d\n", pid);
    return 0;
}

} // namespace

TRELIN_DEVICE_COMMAND("shell", "  print whether a shell runs (exit status 0) or not (1), and its process", ShellState);
