#pragma once
// trelin-forecast-server as its own process on a free loopback port, for the tests
// of the weather service and of the weather pages; stopped with the object (or by
// Stop, to see what a page does without its server).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char **environ;

namespace testsupport {

class ForecastServerProcess {
public:
    // On `port`, or a free one for 0 (a server started again on the port of one stopped).
    ForecastServerProcess(const std::string &program, const std::string &climate, int port = 0)
    {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> args = {program, "--port", std::to_string(port), "--climate", climate};
        std::vector<char *> argv;
        for (std::string &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // "listening on http://127.0.0.1:PORT", waited for with a deadline.
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_pid && line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{out[0], POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char buffer[128];
            const ssize_t got = read(out[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            line.append(buffer, static_cast<std::size_t>(got));
        }
        close(out[0]);
        const std::size_t colon = line.rfind(':');
        if (line.rfind("listening on http://127.0.0.1:", 0) == 0 && colon != std::string::npos)
            m_port = std::stoi(line.substr(colon + 1));
    }
    ~ForecastServerProcess() { Stop(); }
    ForecastServerProcess(const ForecastServerProcess &) = delete;
    ForecastServerProcess &operator=(const ForecastServerProcess &) = delete;

    // 0 when the server did not start.
    int Port() const { return m_port; }
    // The address template the weather service takes ("Weather.ServerURLOverride").
    std::string UrlTemplate() const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) +
               "/widget/qxv/forecast-data_v3.asp?locCode=%ls&ac=Kx7mQv4P&version=1&device=lodrin";
    }

    // Ends the server and waits for it.
    void Stop()
    {
        if (!m_pid)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
    }

private:
    pid_t m_pid = 0;
    int m_port = 0;
};

} // namespace testsupport
