#pragma once
// A process benchmark's device root as a person gets it from tools/run: the bundled
// content, with the music engine, the album's indexer, the composer and the operator's
// libraries of this build linked in by trelin-device. The forecast server is not
// started: no page these benchmarks measure fetches a forecast. The program needs
// TRELIN_BUILD_FOLDER (the build's top folder) and the targets the links point at.
#include "tests/shell/process/ShellProcess.h"

#include <string>
#include <vector>

namespace benchdevice {

// Empty when the device root is ready, else what failed.
inline std::string PrepareAsRun(shelltest::ShellProcess &shell)
{
    shell.PrepareDevice();
    const std::string build = TRELIN_BUILD_FOLDER;
    const std::vector<std::vector<std::string>> commands = {
        {"install", build},
        {"mail", "composer", build + "/tmail"},
        {"ambrel", "libraries", build},
        {"operator-home", "libraries", build},
    };
    for (const std::vector<std::string> &command : commands)
        if (shell.RunDevice(command) != 0) {
            std::string text = "trelin-device";
            for (const std::string &word : command)
                text += " " + word;
            return text + " failed";
        }
    return {};
}

} // namespace benchdevice
