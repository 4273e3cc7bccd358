#pragma once
// trelin-device drives the emulated device from outside the shell: each facility adds
// its subcommands in a file of its own with one TRELIN_DEVICE_COMMAND line, and main
// dispatches on the first argument.

#include <string>
#include <vector>

namespace trelin_device {

// Runs one subcommand with the arguments after its name; returns the exit status.
using CommandFunction = int (*)(const std::vector<std::string> &args);

struct Command {
    const char *name;
    const char *usage;  // one line: arguments and what the command does
    CommandFunction run;
};

// Adds a command to the table; used through TRELIN_DEVICE_COMMAND at namespace scope.
bool RegisterCommand(const Command &command);
const std::vector<Command> &Commands();

}  // namespace trelin_device

#define TRELIN_DEVICE_CONCAT2(a, b) a##b
#define TRELIN_DEVICE_CONCAT(a, b) TRELIN_DEVICE_CONCAT2(a, b)
#define TRELIN_DEVICE_COMMAND(name, usage, function)                                          \
    static const bool TRELIN_DEVICE_CONCAT(trelin_device_registered_, __COUNTER__) =           \
        ::trelin_device::RegisterCommand(::trelin_device::Command{name, usage, function})
