#pragma once
// An X server (Xvfb) of a test's own: what the test does with the real pointer
// (XTEST jumps, presses, drags) cannot land on another test's windows, and no other
// test's pointer can land on its own.
#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class PrivateXServer {
public:
    // Starts the server and waits until it takes connections; `extra` goes to the
    // server's command line (e.g. {"-extension", "MIT-SHM"} for one without it).
    explicit PrivateXServer(const std::vector<std::string> &extra = {});
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    bool Ready() const { return !m_name.empty(); }
    // ":N"; empty when the server did not start.
    const std::string &Name() const { return m_name; }
    const std::string &Error() const { return m_error; }

private:
    pid_t m_pid = -1;
    std::string m_name;
    std::string m_error;
};

} // namespace testsupport
