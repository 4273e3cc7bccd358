#pragma once
// A reference program in a process of its own, as its users run it, asked over its
// standard input and answering on its standard output. A request is one line; the
// answer is `found` numbers of what a run found (rows, parts, bytes), then each
// run's nanoseconds on the clock and of CPU, which the program times itself. Ended
// (its input closed, then waited for) with the object.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char **environ;

namespace benchpeer {

class PeerProgram {
public:
    explicit PeerProgram(std::vector<std::string> arguments)
    {
        std::vector<char *> argv;
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int request[2];
        int answer[2];
        if (argv.size() < 2 || pipe2(request, O_CLOEXEC) != 0)
            return;
        if (pipe2(answer, O_CLOEXEC) != 0) {
            close(request[0]);
            close(request[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, request[0], 0);
        posix_spawn_file_actions_adddup2(&actions, answer[1], 1);
        const bool started = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(request[0]);
        close(answer[1]);
        if (!started) {
            m_pid = -1;
            close(request[1]);
            close(answer[0]);
            return;
        }
        m_in = fdopen(request[1], "w");
        m_out = fdopen(answer[0], "r");
    }
    ~PeerProgram()
    {
        if (m_in)
            std::fclose(m_in);
        if (m_out)
            std::fclose(m_out);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    PeerProgram(const PeerProgram &) = delete;
    PeerProgram &operator=(const PeerProgram &) = delete;

    bool Running() const { return m_in != nullptr && m_out != nullptr; }

    struct Runs {
        std::vector<unsigned long long> found;
        std::vector<double> wallMs;
        std::vector<double> cpuMs;
    };

    // Sends the request for n runs; empty when the program is gone or answers
    // something else.
    Runs Run(const std::string &request, int found, int n)
    {
        Runs result;
        if (!Running() || std::fprintf(m_in, "%s\n", request.c_str()) < 0 || std::fflush(m_in) != 0)
            return result;
        for (int i = 0; i < found; ++i) {
            unsigned long long value = 0;
            if (std::fscanf(m_out, "%llu", &value) != 1)
                return {};
            result.found.push_back(value);
        }
        for (int i = 0; i < n; ++i) {
            unsigned long long wall = 0;
            unsigned long long cpu = 0;
            if (std::fscanf(m_out, "%llu %llu", &wall, &cpu) != 2)
                return {};
            result.wallMs.push_back(double(wall) / 1e6);
            result.cpuMs.push_back(double(cpu) / 1e6);
        }
        return result;
    }

private:
    pid_t m_pid = -1;
    std::FILE *m_in = nullptr;
    std::FILE *m_out = nullptr;
};

} // namespace benchpeer
