#pragma once
// A loopback server in a process of its own for a bench, as its users run it:
// started with its arguments, it is ready once it printed the line that names its
// port ("<prefix><port>"); ended (its input closed, then a stop signal, then
// waited for) with the object. Port 0 when it did not start.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace benchserver {

class ServerProcess {
public:
    ServerProcess(std::vector<std::string> arguments, const std::string &prefix)
    {
        std::vector<char *> argv;
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int input[2];
        int output[2];
        if (argv.size() < 2 || pipe2(input, O_CLOEXEC) != 0)
            return;
        if (pipe2(output, O_CLOEXEC) != 0) {
            close(input[0]);
            close(input[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        const bool started = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        m_input = input[1];
        if (!started) {
            m_pid = -1;
            close(output[0]);
            return;
        }
        // Its lines until the one that names the port (or its end).
        std::FILE *lines = fdopen(output[0], "r");
        char line[512];
        while (lines && std::fgets(line, sizeof line, lines)) {
            const char *found = std::strstr(line, prefix.c_str());
            if (found) {
                m_port = std::atoi(found + prefix.size());
                break;
            }
        }
        // Kept open to its end: a write of the server never fails for a closed pipe.
        m_output = lines;
    }
    ~ServerProcess()
    {
        if (m_input >= 0)
            close(m_input);
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output)
            std::fclose(m_output);
    }
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    int Port() const { return m_port; }
    pid_t Pid() const { return m_pid; }
    std::string Url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    std::FILE *m_output = nullptr;
    int m_port = 0;
};

} // namespace benchserver
