/*
 * Runs one subcommand of a command-line tool. RegisterCommand gathers the commands in a table;
 * main finds the one whose name equals the first argument, passes it the rest and returns its
 * result as the exit status. A standard exception from a command becomes a line on standard error
 * and status 1, while a missing or unknown command prints the usage and gives 2.
 */
#include "platform/commands/trelin-device/DeviceCommand.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <exception>

namespace trelin_device {

static std::vector<Command> &Table()
{
    // A local static is built on first use, so registrations made during static initialization
    // find a ready table whatever order the source files are initialized in.
    static std::vector<Command> table;
    return table;
}

bool RegisterCommand(const Command &command)
{
    // Two commands of one name would leave the second unreachable without a word:
    // such a program must not run at all.
    for (const auto &known : Table()) {
        if (std::strcmp(known.name, command.name) == 0) {
            std::fprintf(stderr, "trelin-device: the command \"%s\" is registered twice\n", command.name);
            std::abort();
        }
    }
    Table().push_back(command);
    return true;
}

const std::vector<Command> &Commands()
{
    return Table();
}

}  // namespace trelin_device

static void PrintUsage(FILE *out)
{
    std::fprintf(out, "usage: trelin-device COMMAND [ARGUMENTS]\n"
                      "Drives the emulated device under the device root (TRELIN_DEVICE_ROOT).\n\n");
    // Sorts a copy: the table itself stays in registration order, and Commands hands it out as
    // const.
    std::vector<trelin_device::Command> sorted = trelin_device::Commands();
    std::sort(sorted.begin(), sorted.end(),
              [](const auto &a, const auto &b) { return std::strcmp(a.name, b.name) < 0; });
    for (const auto &command : sorted)
        std::fprintf(out, "  %s %s\n", command.name, command.usage);
}

int main(int argc, char **argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        PrintUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const auto &command : trelin_device::Commands()) {
        if (std::strcmp(command.name, argv[1]) != 0)
            continue;
        // The program and command names are skipped, so with argc 2 the command gets an empty
        // list.
        std::vector<std::string> args(argv + 2, argv + argc);
        try {
            return command.run(args);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "trelin-device %s: %s\n", argv[1], e.what());
            return 1;
        }
    }
    std::fprintf(stderr, "trelin-device: unknown command \"%s\"\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
