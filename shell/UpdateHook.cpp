#include "shell/UpdateHook.h"

#include "tavra/include/Asset.h"
#include "tavra/include/Movie.h"

namespace Trelin {

UpdateHook::UpdateHook(tavra::Asset *asset, std::function<void()> action) : m_asset(asset), m_action(std::move(action))
{
    if (!m_asset)
        return;
    m_asset->onUpdate.Connect(this, &UpdateHook::OnUpdate);
    if (tavra::Movie *movie = m_asset->GetMovie())
        movie->RequestUpdate();
}

UpdateHook::~UpdateHook() { Cancel(); }

void UpdateHook::Cancel()
{
    if (m_asset)
        m_asset->onUpdate.Disconnect(this, &UpdateHook::OnUpdate);
    m_asset = nullptr;
}

void UpdateHook::OnUpdate(lodrin::SwigScriptObject)
{
    if (!m_asset)
        return;
    Cancel();
    // The action may destroy this hook: it runs from a copy and nothing here is touched after it.
    std::function<void()> action = std::move(m_action);
    action();
}

} // namespace Trelin
