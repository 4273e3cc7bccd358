#pragma once
// Objects a thread can wait for, one or several at once: events (NamedEvent.h) and
// processes (ProcessHandle.h). Each offers a descriptor that turns readable when the
// object may have become signalled, so that a wait blocks in the kernel and nothing
// wakes it but a change.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace platform::process {

class Waitable {
public:
    virtual ~Waitable() = default;
    // Readable when the object may have become signalled.
    virtual int WaitDescriptor() = 0;
    // True when the object is signalled; taking the signal resets an auto-reset
    // event. Also clears what the descriptor reported, so a later wait blocks again.
    virtual bool TryTake() = 0;
};

inline constexpr uint32_t kInfinite = 0xFFFFFFFF;
inline constexpr int kWaitTimeout = -1;
inline constexpr int kWaitFailed = -2;

// Waits until one of the objects is signalled and takes it; the lowest index wins
// when several are. Answers its index, kWaitTimeout when timeoutMs (kInfinite: no
// limit) ran out first, kWaitFailed for an empty list, a null object or a failed wait.
// Under the fake clock (platform/clock/Clock.h) a limited wait ends when the fake
// time has moved past its end; it still ends at once when an object is signalled.
int WaitForAny(const std::vector<Waitable *> &objects, uint32_t timeoutMs);
int WaitForAny(std::initializer_list<Waitable *> objects, uint32_t timeoutMs);

} // namespace platform::process
