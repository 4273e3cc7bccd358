/*
 * Decides whether an automatic launch may go ahead: Check turns the stored launch into an age with
 * Since, and Decide weighs that age against the counter without touching the registry.
 */
#include "today/LaunchThrottle.h"

#include "today/ItemSettings.h"

namespace Trelin::Today {

bool LaunchThrottle::Quick(int64_t since)
{
    return since >= 0 && since <= kWindow;
}

LaunchThrottle::Decision LaunchThrottle::Decide(int64_t since, uint32_t counter)
{
    Decision decision;
    if (Quick(since)) {
        // After a first launch that stores 0, quick ones store 1, 2 and 3; the next finds 3 and is
        // refused.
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

int64_t LaunchThrottle::Since(uint64_t localNow, uint64_t lastLaunch)
{
    if (const auto steady = ItemSettings::SteadyTimeOfLastLaunch(lastLaunch))
        return ItemSettings::SteadyNow() - *steady;
    // The unsigned difference wraps when lastLaunch lies ahead, and the cast makes it negative,
    // which Quick rejects.
    return int64_t(localNow - lastLaunch);
}

bool LaunchThrottle::Check()
{
    const uint64_t lastLaunch = ItemSettings::ReadLastLaunch();
    const int64_t since = Since(ItemSettings::LocalNow(), lastLaunch);
    // The counter is read only when it matters, as a quick launch is what makes it so.
    const Decision decision = Decide(since, Quick(since) ? ItemSettings::ReadLaunchCounter() : 0);
    if (decision.writeCounter)
        ItemSettings::SaveLaunchCounter(decision.counter);
    return decision.allowed;
}

} // namespace Trelin::Today
