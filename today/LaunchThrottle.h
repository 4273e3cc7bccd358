#pragma once
// The relaunch throttle: automatic launches less than 300 seconds after the last
// launch are counted, and at three in a row the next automatic launch is refused, so
// a shell that keeps ending does not keep the phone busy starting it. A launch more
// than 300 seconds after the last one starts the count afresh. The last launch is set
// by every real start, reset by the activator and by the end of the item.
//
// "LastLaunch" holds the local time, which the phone's owner may set at any moment:
// the time since a launch this process made is measured on the steady clock instead,
// so a clock set forward hides no quick relaunch and one set back invents none. A
// "LastLaunch" from elsewhere (an earlier run of the home screen) is compared with
// the local time; one in the future says only that the clock was set back since, and
// counts as long ago.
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
    // Whether a launch `since` (100 ns units) after the last one is quick: negative
    // (a clock set back) is not.
    static bool Quick(int64_t since);
    // The decision for an automatic launch `since` after the last, given the counter.
    static Decision Decide(int64_t since, uint32_t counter);
    // The time since the launch that wrote "LastLaunch" = lastLaunch, the local time
    // being localNow: on the steady clock when this process wrote it, else on the
    // local clock.
    static int64_t Since(uint64_t localNow, uint64_t lastLaunch);

    // Reads "LastLaunch" and "LaunchCounter", decides, writes the counter when the
    // launch is allowed.
    static bool Check();
};

} // namespace Trelin::Today
