#pragma once
// Runs trelin-device (or another program of the build) as another process on the
// test's device root.
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <utility>
#include <vector>

extern char **environ;

// Runs a program of the build with its arguments on that device root; its exit
// status, or -1 when it did not start or end normally.
inline int RunOnDeviceRoot(const std::string &program, const std::string &deviceRoot, std::vector<std::string> args)
{
    args.insert(args.begin(), program);
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{"TRELIN_DEVICE_ROOT=" + deviceRoot};
    for (char **e = environ; *e; ++e)
        if (std::string(*e).rfind("TRELIN_DEVICE_ROOT=", 0) != 0)
            env.emplace_back(*e);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

#ifdef TRELIN_DEVICE_TOOL
inline int RunDeviceTool(const std::string &deviceRoot, std::vector<std::string> args)
{
    return RunOnDeviceRoot(TRELIN_DEVICE_TOOL, deviceRoot, std::move(args));
}
#endif
