#pragma once
// Runs trelin-device (or another program of the build) as another process on the
// test's device root.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

extern char **environ;

// A program's argument vector and this process's environment with the device root
// set, as posix_spawn takes them (the strings stay with it: it is not copied).
struct DeviceRootCommand {
    DeviceRootCommand(const std::string &program, const std::string &deviceRoot, std::vector<std::string> arguments)
        : args(std::move(arguments)), env{"TRELIN_DEVICE_ROOT=" + deviceRoot}
    {
        args.insert(args.begin(), program);
        for (std::string &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        for (char **e = environ; *e; ++e)
            if (std::string(*e).rfind("TRELIN_DEVICE_ROOT=", 0) != 0)
                env.emplace_back(*e);
        for (std::string &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    DeviceRootCommand(const DeviceRootCommand &) = delete;
    DeviceRootCommand &operator=(const DeviceRootCommand &) = delete;

    std::vector<std::string> args, env;
    std::vector<char *> argv, envp;
};

// Runs a program of the build with its arguments on that device root; its exit
// status, or -1 when it did not start or end normally.
inline int RunOnDeviceRoot(const std::string &program, const std::string &deviceRoot, std::vector<std::string> args)
{
    const DeviceRootCommand command(program, deviceRoot, std::move(args));
    pid_t pid = 0;
    if (posix_spawn(&pid, command.argv[0], nullptr, nullptr, command.argv.data(), command.envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// What a run within a deadline did: its exit status (-1 when it did not end
// normally), whether it had to be killed at the deadline, and what it wrote to
// its standard error.
struct BoundedRun {
    int status = -1;
    bool killed = false;
    std::string errors;
};

// Runs the program as RunOnDeviceRoot does, but kills it once `seconds` have passed:
// a program that hangs fails its test instead of holding the suite.
inline BoundedRun RunOnDeviceRootWithin(const std::string &program, const std::string &deviceRoot,
                                        std::vector<std::string> args, int seconds)
{
    BoundedRun run;
    char errorsPath[] = "/tmp/trelin-tool-errors-XXXXXX";
    const int errorsFd = mkstemp(errorsPath);
    if (errorsFd < 0)
        return run;
    const DeviceRootCommand command(program, deviceRoot, std::move(args));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errorsFd, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, command.argv[0], &actions, nullptr, command.argv.data(), command.envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(errorsFd);
    if (spawned == 0) {
        // Waits on the process's own descriptor: no polling, no sleeping.
        const int pidFd = int(syscall(SYS_pidfd_open, pid, 0));
        if (pidFd >= 0) {
            pollfd ended{pidFd, POLLIN, 0};
            int ready;
            do
                ready = poll(&ended, 1, seconds * 1000);
            while (ready < 0 && errno == EINTR);
            close(pidFd);
            if (ready == 0) {
                run.killed = true;
                kill(pid, SIGKILL);
            }
        }
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.status = WEXITSTATUS(status);
    }
    std::ifstream in(errorsPath, std::ios::binary);
    run.errors.assign(std::istreambuf_iterator<char>(in), {});
    unlink(errorsPath);
    return run;
}

#ifdef TRELIN_DEVICE_TOOL
inline int RunDeviceTool(const std::string &deviceRoot, std::vector<std::string> args)
{
    return RunOnDeviceRoot(TRELIN_DEVICE_TOOL, deviceRoot, std::move(args));
}

inline BoundedRun RunDeviceToolWithin(const std::string &deviceRoot, std::vector<std::string> args, int seconds)
{
    return RunOnDeviceRootWithin(TRELIN_DEVICE_TOOL, deviceRoot, std::move(args), seconds);
}
#endif
