#pragma once
// Runs an action once, at the next update of an asset (a one-shot handler on its
// per-frame update event that disconnects itself when it runs), and asks the
// asset's movie for that frame. Destroying the hook before it ran cancels it; the
// asset must outlive a hook that has not run.
#include "foundation/SwigScriptObject.h"

#include <functional>

namespace tavra {
class Asset;
}

namespace Trelin {

class UpdateHook {
public:
    UpdateHook(tavra::Asset *asset, std::function<void()> action);
    ~UpdateHook();
    UpdateHook(const UpdateHook &) = delete;
    UpdateHook &operator=(const UpdateHook &) = delete;

    bool IsPending() const noexcept { return m_asset != nullptr; }
    tavra::Asset *GetAsset() const noexcept { return m_asset; }
    // Disconnects without running.
    void Cancel();

private:
    void OnUpdate(lodrin::SwigScriptObject);

    tavra::Asset *m_asset;
    std::function<void()> m_action;
};

} // namespace Trelin
