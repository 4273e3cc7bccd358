/*
 * Keeps an atomic count of this process's unattended-mode requests, raised by nonzero data and
 * lowered by zero, and appends a line to the power record for either.
 */
#include "platform/power/PowerPolicy.h"

#include "platform/power/PowerRecord.h"

#include <unistd.h>

#include <atomic>
#include <string>

namespace platform::power {
namespace {

std::atomic<int> g_unattended{0};

} // namespace

bool PowerPolicyNotify(uint32_t message, uint32_t data)
{
    if (message != PPN_UNATTENDEDMODE)
        return false;
    if (data) {
        ++g_unattended;
    } else {
        int current = g_unattended.load();
        // A failed exchange reloads current, so racing threads cannot take the count below zero.
        while (current > 0 && !g_unattended.compare_exchange_weak(current, current - 1)) {
        }
    }
    AppendPowerRecord(std::string("unattended ") + (data ? "on " : "off ") + std::to_string(getpid()));
    return true;
}

int UnattendedRequests()
{
    return g_unattended.load();
}

} // namespace platform::power
