#pragma once
// The power manager's notification queue: a reader opens a queue and asks for power
// notifications; every change of the device's power state (the backlight switched by
// SetDevicePower, from this process or another, e.g. `trelin-device backlight off`)
// puts one PowerBroadcast record on every open queue. Records cross processes
// through a datagram socket per queue in the runtime folder; only the same user's
// processes are heard.
#include "platform/io/UniqueFd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::power {

// Record kinds (the first field of a record).
inline constexpr uint32_t PBT_TRANSITION = 0x00000001;
inline constexpr uint32_t PBT_RESUME = 0x00000002;
inline constexpr uint32_t PBT_POWERINFOCHANGE = 0x00000008;
// System power states in PowerBroadcast::flags.
inline constexpr uint32_t POWER_STATE_ON = 0x00010000;
inline constexpr uint32_t POWER_STATE_IDLE = 0x00100000;
// All notifications.
inline constexpr uint32_t POWER_NOTIFY_ALL = 0xFFFFFFFF;

// The bytes of one record, as readers take them: three 32-bit fields, then
// `length` bytes of the system power state's name (UTF-16, with its terminating zero).
struct PowerBroadcast {
    uint32_t message;
    uint32_t flags;
    uint32_t length;
    char16_t systemPowerState[1];
};

class PowerQueue {
public:
    enum class ReadStatus { Message, Timeout, Failed };
    static constexpr uint32_t kInfinite = 0xFFFFFFFF;
    // The platform's error code of a read that timed out.
    static constexpr uint32_t kErrorTimeout = 1460;

    // Opens a queue that receives the records of the kinds in the mask, each of at
    // most maxMessageSize bytes. Null (with the reason on the debug output) when the
    // runtime folder cannot take it.
    static std::unique_ptr<PowerQueue> Open(uint32_t maxMessageSize, uint32_t mask = POWER_NOTIFY_ALL);
    ~PowerQueue();
    PowerQueue(const PowerQueue &) = delete;
    PowerQueue &operator=(const PowerQueue &) = delete;

    // Takes the next record into the buffer, waiting up to timeoutMs (0: not at all,
    // kInfinite: until one comes). A record longer than the buffer is cut and counts
    // as Failed.
    ReadStatus Read(void *buffer, uint32_t size, uint32_t &bytesRead, uint32_t timeoutMs);

    // The descriptor that is readable while a record is waiting (for poll()).
    int Descriptor() const { return m_fd.Get(); }

private:
    PowerQueue(platform::io::UniqueFd fd, std::string path, uint32_t maxSize, uint32_t mask);
    platform::io::UniqueFd m_fd;
    std::string m_path;
    uint32_t m_maxSize;
    uint32_t m_mask;
};

// Puts one record on every open queue of every process of the runtime folder (a test
// hook, and what SetDevicePower uses). False when no queue could be reached is not a
// failure: the answer is whether the record was well formed.
bool PostPowerNotification(uint32_t message, uint32_t flags, std::u16string_view stateName);

} // namespace platform::power
