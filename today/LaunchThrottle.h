#pragma once
// The relaunch throttle: automatic launches less than 300 seconds after the last
// launch are counted, and at three in a row the next automatic launch is refused, so
// a shell that keeps ending does not keep the phone busy starting it. A launch more
// than 300 seconds after the last one starts the count afresh; a "LastLaunch" in the
// future counts as recent. The last launch is set by every real start, reset by the
// activator and by the end of the item.
#include <cstdint>

namespace Trelin::Today {

class LaunchThrottle {
public:
    static constexpr int64_t kWindow = 3000000000LL; // 300 s in 100 ns units
    static constexpr uint32_t kMaxQuickLaunches = 3;

    struct Decision {
        bool allowed = false;
        bool writeCounter = false;
        uint32_t counter = 0;
    };
    // The decision for an automatic launch at now, given the registry's values.
    static Decision Decide(uint64_t now, uint64_t lastLaunch, uint32_t counter);

    // Reads "LastLaunch" and "LaunchCounter", decides, writes the counter when the
    // launch is allowed. The current local time is now.
    static bool Check();
};

} // namespace Trelin::Today
