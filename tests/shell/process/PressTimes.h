#pragma once
// The X server's own times of the pointer presses it handles, whoever made them:
// what a test pressed through XTEST is stamped when the server got to it, which on
// a busy machine can be later than asked. Recorded through the RECORD extension on
// connections of its own.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace shelltest {

class PressTimes {
public:
    explicit PressTimes(const std::string &display);
    ~PressTimes();
    PressTimes(const PressTimes &) = delete;
    PressTimes &operator=(const PressTimes &) = delete;

    // Recording: the display opened and has the extension.
    bool Open() const;
    // Waits up to `within` until `count` presses have come since the last call, and
    // takes them (the server's times in milliseconds); fewer when they did not come.
    std::vector<std::uint32_t> Take(std::size_t count, std::chrono::milliseconds within);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace shelltest
