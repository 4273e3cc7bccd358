#include "platform/process/ProcessSlot.h"

#include <map>
#include <mutex>
#include <string>

namespace platform::process {
namespace {

struct Slots {
    std::mutex mutex;
    // Map nodes never move, so references handed out stay valid.
    std::map<std::string, std::atomic<void *>, std::less<>> cells;
};

Slots &TheSlots()
{
    // Never destroyed: cells may be read by other modules' exit-time destructors.
    static Slots *slots = new Slots;
    return *slots;
}

} // namespace

std::atomic<void *> &ProcessSlot(std::string_view name)
{
    Slots &slots = TheSlots();
    std::lock_guard lock(slots.mutex);
    auto it = slots.cells.find(name);
    if (it == slots.cells.end())
        it = slots.cells.try_emplace(std::string(name), nullptr).first;
    return it->second;
}

} // namespace platform::process
