#pragma once
// An X server (Xvfb) of a test's own: what the test does with the real pointer
// (XTEST jumps, presses, drags) cannot land on another test's windows, and no other
// test's pointer can land on its own.
#include <sys/types.h>

#include <string>

namespace testsupport {

class PrivateXServer {
public:
    // Starts the server and waits until it takes connections.
    PrivateXServer();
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
