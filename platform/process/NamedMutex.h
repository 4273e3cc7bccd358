#pragma once
// A named mutex as the single-instance rule uses it: only its existence matters.
// It is a lock on a file in the runtime folder, held for as long as the object
// lives, and released by the system when its process ends in any way (a killed
// holder never blocks the next start). Child processes do not inherit it.
#include "platform/io/UniqueFd.h"

#include <memory>
#include <string_view>

namespace platform::process {

class NamedMutex {
public:
    // Creates or opens the mutex of that name (case-sensitive, any characters).
    // alreadyExisted tells whether another holder (another process, or another
    // object of this process) already had it. Null when the lock file cannot be made.
    static std::unique_ptr<NamedMutex> Create(std::u16string_view name, bool &alreadyExisted);

    ~NamedMutex();
    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    // True when this object holds the name (it was the first).
    bool Owns() const { return m_owns; }

private:
    NamedMutex(io::UniqueFd fd, bool owns) : m_fd(std::move(fd)), m_owns(owns) {}
    io::UniqueFd m_fd; // the lock file, locked while this is the first holder
    bool m_owns;
};

} // namespace platform::process
