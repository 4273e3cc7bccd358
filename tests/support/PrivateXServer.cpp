/*
 * Runs Xvfb as a child process and learns its display number through a pipe, so the constructor
 * returns once the server has reported a number or the start has failed. The destructor signals
 * the child and waits for it, which leaves no zombie behind.
 */
#include "tests/support/PrivateXServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

PrivateXServer::PrivateXServer(const std::vector<std::string> &extra)
{
    int ready[2];
    if (pipe(ready) != 0) {
        m_error = "pipe failed";
        return;
    }
    // -displayfd: the server picks a free display and writes its number once it listens.
    // Made before the fork: the child only executes.
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                                          "640x700x24", "-nolisten", "tcp", "-noreset"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    // execvp needs the closing null. The pointers lead into the strings of `arguments`, which must
    // stay unchanged until then.
    argv.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
        close(ready[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    // While the parent kept this write end open, the read loop would never see end of file if the
    // child exited without a number.
    close(ready[1]);
    if (m_pid < 0) {
        close(ready[0]);
        m_error = "fork failed";
        return;
    }
    std::string number;
    char c = 0;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    // "7\n" on the pipe gives ":7"; end of file at once leaves the name empty.
    if (number.empty())
        m_error = "Xvfb did not start";
    else
        m_name = ":" + number;
}

PrivateXServer::~PrivateXServer()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

} // namespace testsupport
