#pragma once
// Tests that cross processes run a second copy of their own test program as the
// peer: started with TRELIN_TEST_PEER naming its role, the copy runs that role from a
// static initializer (PeerRole) before any test, and talks over its standard input
// and output, one line per step. The peer shares the test's runtime folder and
// device root through the environment.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

extern char **environ;

namespace testsupport {

class PeerProcess {
public:
    // Starts the peer; Pid() is 0 when that failed.
    explicit PeerProcess(const std::string &role, const std::vector<std::string> &arguments = {})
    {
        int toPeer[2], fromPeer[2];
        if (pipe2(toPeer, O_CLOEXEC) != 0 || pipe2(fromPeer, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toPeer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromPeer[1], 1);
        std::vector<std::string> env;
        for (char **entry = environ; *entry; ++entry)
            if (std::strncmp(*entry, "TRELIN_TEST_PEER=", 17) != 0)
                env.emplace_back(*entry);
        env.push_back("TRELIN_TEST_PEER=" + role);
        std::vector<char *> envp;
        for (std::string &entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe";
        std::vector<std::string> args = {self};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char *> argv;
        for (std::string &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0)
            m_pid = pid;
        posix_spawn_file_actions_destroy(&actions);
        close(toPeer[0]);
        close(fromPeer[1]);
        m_in = toPeer[1];
        m_out = fromPeer[0];
    }
    ~PeerProcess()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Wait();
        }
        if (m_in >= 0)
            close(m_in);
        if (m_out >= 0)
            close(m_out);
    }
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    int Pid() const { return m_pid; }

    // The peer's next line without its newline; empty when the peer ended or said
    // nothing for a long time (a guard against a hung test, not a synchronisation).
    std::string ReadLine()
    {
        std::string line;
        for (;;) {
            pollfd one{m_out, POLLIN, 0};
            if (poll(&one, 1, 20000) <= 0)
                return line;
            char c;
            if (read(m_out, &c, 1) != 1)
                return line;
            if (c == '\n')
                return line;
            line += c;
        }
    }
    bool WriteLine(const std::string &line)
    {
        const std::string text = line + "\n";
        return write(m_in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // Kills the peer at once, as a crash would.
    void Kill()
    {
        if (m_pid > 0)
            kill(m_pid, SIGKILL);
        Wait();
    }
    // Waits for the peer to end; its exit status, or 128 + the signal.
    int Wait()
    {
        if (m_pid <= 0)
            return m_status;
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = 0;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return m_status;
    }

private:
    int m_pid = 0;
    int m_status = -1;
    int m_in = -1;
    int m_out = -1;
};

// The peer side: one line to the test.
inline void PeerSay(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The peer side: the test's next line; empty at the end of input.
inline std::string PeerHear()
{
    std::string line;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n')
        line += static_cast<char>(c);
    return line;
}

// At namespace scope: `static const bool peer = testsupport::PeerRole("name", fn);`.
// In the peer, runs fn and exits with its result; in the test program, does nothing.
inline bool PeerRole(const char *role, const std::function<int()> &run)
{
    const char *wanted = std::getenv("TRELIN_TEST_PEER");
    if (!wanted || std::strcmp(wanted, role) != 0)
        return false;
    std::fflush(stdout);
    std::_Exit(run());
}

} // namespace testsupport
