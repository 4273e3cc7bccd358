#pragma once
// The item's launcher thread: it waits until the platform is ready, plays the
// cold-boot demo once, then adopts a running shell or starts one, and watches it
// together with the events of other components, until the shell ends (then the item
// window is told to launch again), the item stops it, or another component asks for
// the shell to be closed. Every wait includes the stop event, except the short
// polling after a start and the waiting close.
#include "today/ItemShared.h"

namespace Trelin::Today {

class Launcher {
public:
    static constexpr uint32_t kPollMs = 200;
    static constexpr int kWindowChecks = 50;
    static constexpr uint32_t kWindowCheckMs = 100;
    static constexpr uint32_t kRestartEndWaitMs = 10000;
    static constexpr uint32_t k3DStartCounter = 3;
    // The display driver's escape that announces a 3D start.
    static constexpr uint32_t k3DEscape = 100025;

    Launcher(ItemShared &shared, bool manual) : m_shared(shared), m_manual(manual) {}
    void Run();

    // Parts of the run, in order.
    bool WaitForSystemReady();
    bool RunColdBootDemo();
    bool HandleRestartRequest();

private:
    enum class WatchEnd { Stopped, Ended, Start3D, Restart, Failed };

    // False when the stop event ended the wait.
    bool Pause(uint32_t ms);
    WatchEnd Watch(platform::window::HWND shell, platform::process::ProcessHandle *process);
    void SetState(int state);
    void Relaunch();

    ItemShared &m_shared;
    bool m_manual;
};

} // namespace Trelin::Today
