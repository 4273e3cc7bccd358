#pragma once
// What a program tells the power manager about its needs. Unattended mode keeps the
// device running without its screen while a program works (the activator asks for it
// during its run); here each request is recorded (PowerRecord.h) with the process.
#include <cstdint>

namespace platform::power {

inline constexpr uint32_t PPN_UNATTENDEDMODE = 0x0003;

// False for a message the power manager does not know.
bool PowerPolicyNotify(uint32_t message, uint32_t data);
// This process's unattended requests still on (one per request not yet ended).
int UnattendedRequests();

} // namespace platform::power
