#include "today/LaunchThrottle.h"

#include "today/ItemSettings.h"

namespace Trelin::Today {

LaunchThrottle::Decision LaunchThrottle::Decide(uint64_t now, uint64_t lastLaunch, uint32_t counter)
{
    Decision decision;
    const int64_t since = int64_t(now - lastLaunch);
    if (since <= kWindow) {
        if (counter >= kMaxQuickLaunches)
            return decision; // refused, nothing written
        decision.counter = counter + 1;
    } else {
        decision.counter = 0;
    }
    decision.allowed = true;
    decision.writeCounter = true;
    return decision;
}

bool LaunchThrottle::Check()
{
    const uint64_t now = ItemSettings::LocalNow();
    const uint64_t lastLaunch = ItemSettings::ReadLastLaunch();
    // The counter is read only when it matters, as a recent launch is what makes it so.
    const bool recent = int64_t(now - lastLaunch) <= kWindow;
    const Decision decision = Decide(now, lastLaunch, recent ? ItemSettings::ReadLaunchCounter() : 0);
    if (decision.writeCounter)
        ItemSettings::SaveLaunchCounter(decision.counter);
    return decision.allowed;
}

} // namespace Trelin::Today
