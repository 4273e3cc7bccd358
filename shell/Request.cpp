/*
 * Carries one page change from the old page to the new one, largely in steps deferred to an
 * asset's next update. Begin shuts off dialogs and input, then has the previous request leave;
 * that request's EndNavigateOut fires OnCompletion, which runs AttachPage here. NavigateInStart
 * shows the new root, turns input on again and raises NavigateInFrom, and EndNavigateIn deletes
 * the previous request. When a page handles NavigateOutTo or NavigateInFrom, the phase waits until
 * NavigateComplete is called; without handlers it ends by itself.
 */
#include "shell/Request.h"

#include "platform/clock/Clock.h"
#include "platform/script/Script.h"
#include "shell/ComponentReference.h"
#include "shell/DialogManager.h"
#include "shell/Navigation.h"
#include "shell/Page.h"
#include "shell/RequestRoot.h"
#include "shell/ShellHost.h"
#include "shell/UpdateHook.h"
#include "tavra/include/Component.h"
#include "tavra/include/Group.h"
#include "tavra/include/LuaBind.h"
#include "tavra/include/MovieClip.h"

#include <algorithm>
#include <exception>
#include <string>

namespace Trelin {

void *Request::s_pvSwigType = nullptr;

namespace {

const Bstrlib::BString kPageReference(u"page");

Bstrlib::BString TickText(long long value)
{
    const std::string text = std::to_string(value);
    return Bstrlib::BString::__ASCIIToBString(text.c_str());
}

} // namespace

Request::Request(PageGroup *pageGroup, Page *page, tavra::Group *dock, const lodrin::URL &url,
                 std::unique_ptr<Request> previous, const lodrin::URL &externalScriptPath, Navigation *navigation)
    : m_globalName(u"_request"), m_dock(dock), m_pageGroup(pageGroup), m_page(page), m_url(url),
      m_previous(std::move(previous)), m_externalScriptPath(externalScriptPath), m_navigation(navigation)
{
}

Request::~Request()
{
    // Hooks capture this, so they go before anything else is torn down. After DropPrevious the
    // root is already null, and no second clean-up runs.
    CancelHooks(nullptr);
    if (m_rootComponent)
        CleanUp();
    m_previous.reset();
}

// The 0 says that the script does not own the request: collecting the value leaves the object to
// its C++ owner.
lodrin::SwigScriptObject Request::CreateScriptObject() { return {s_pvSwigType, this, 0}; }

void Request::PushScriptValue(lua_State *state) { m_liveness.Push(state, s_pvSwigType); }

void Request::Log(const Bstrlib::BString &text) const
{
    if (m_navigation)
        m_navigation->Log(0, text);
}

void Request::AtNextUpdate(tavra::Asset *asset, void (Request::*action)())
{
    // Finished hooks are forgotten here rather than inside their own run.
    m_hooks.erase(std::remove_if(m_hooks.begin(), m_hooks.end(), [](const auto &hook) { return !hook->IsPending(); }),
                  m_hooks.end());
    // The hook captures this, so it is kept in m_hooks, where CancelHooks and the destructor can
    // drop it before the request goes.
    m_hooks.push_back(std::make_unique<UpdateHook>(asset, [this, action] { (this->*action)(); }));
}

void Request::CancelHooks(tavra::Asset *asset)
{
    auto drop = [asset](const std::unique_ptr<UpdateHook> &hook) {
        return asset == nullptr || hook->GetAsset() == asset;
    };
    m_hooks.erase(std::remove_if(m_hooks.begin(), m_hooks.end(), drop), m_hooks.end());
}

void Request::Begin(bool fadeOutPrevious)
{
    m_startTick = platform::clock::TickCount();
    Log(u"Beginning request");
    Log(u"Canceling current dialogs and disabling new ones");
    ShellHost *host = ShellHost::Get();
    if (DialogManager *dialogs = host ? host->GetDialogManager() : nullptr) {
        dialogs->CancelCurrentRequests();
        dialogs->SetDialogsEnabled(false);
    }
    if (host) {
        host->AllowInputProcessing(false);
        host->ClearSavedSoftkeyState();
    }

    Request *previous = m_previous.get();
    if (!previous) {
        AttachPage();
        return;
    }
    // The outgoing request may still hold the one before it when its own change was not finished.
    // That older request is dropped at the dock's next update, so the chain does not grow with
    // quick navigation.
    previous->AtNextUpdate(previous->m_dock, &Request::DropPrevious);
    if (fadeOutPrevious && previous->m_rootComponent)
        previous->m_rootComponent->GetOpacity() = lodrin::fixed();
    previous->OnCompletion.Connect(this, &Request::AttachPage);
    // Set before the event is raised, so that a handler which calls NavigateComplete straight away
    // ends the out phase and not the in phase.
    previous->m_navigatingOut = true;
    if (previous->NavigateOutTo.HasHandlers())
        previous->NavigateOutTo.invoke(static_cast<int>(previous->m_direction));
    else
        previous->AtNextUpdate(previous->m_dock, &Request::EndNavigateOut);
}

void Request::NavigateComplete()
{
    if (m_navigatingOut)
        AtNextUpdate(m_dock, &Request::EndNavigateOut);
    else
        AtNextUpdate(m_dock, &Request::EndNavigateIn);
}

void Request::AttachPage()
{
    if (m_previous)
        m_previous->OnCompletion.Disconnect(this, &Request::AttachPage);
    // A root that exists means the page is attached already; a second run would replace the
    // pointer and lose the first root.
    if (m_rootComponent)
        return;
    // The previous page has gone, and its soft keys with it; this page's scripts,
    // which run once it is attached, set its own.
    if (m_previous)
        if (ShellHost *host = ShellHost::Get())
            host->ClearSoftkeys();
    ComponentReference *reference = m_page ? m_page->GetComponentReference(kPageReference) : nullptr;
    if (!reference) {
        if (m_navigation)
            m_navigation->Log(3, Bstrlib::BString(u"The page has no component reference \"page\": ") + m_url.ToString());
        return;
    }
    RequestRoot::Attach(*reference, m_url, m_dock, this, m_rootComponent);
    tavra::Component *root = m_rootComponent;
    if (m_navigation && m_page)
        m_navigation->SetTitle(m_page->GetTitle());
    // The root keeps the default opacity until NavigateInStart sets 100 at its next update. The
    // hook is placed on the root, so that CleanUp can cancel it together with the root.
    root->GetOpacity() = lodrin::fixed();
    AtNextUpdate(root, &Request::NavigateInStart);
    if (m_externalScriptPath.ToString().length() != 0)
        root->onLoad.Connect(this, &Request::OnComponentLoad);
}

void Request::OnComponentLoad(lodrin::SwigScriptObject)
{
    if (m_rootComponent)
        m_rootComponent->onLoad.Disconnect(this, &Request::OnComponentLoad);
    if (m_scriptRun)
        return;
    // Set before the script runs, so that another load event, even one raised by the script
    // itself, does not run it again.
    m_scriptRun = true;
    RunPageScript();
}

void Request::RunPageScript()
{
    tavra::MovieClip *clip = m_rootComponent ? m_rootComponent->GetComponentClip() : nullptr;
    lua_State *state = clip ? clip->GetLUAState() : nullptr;
    if (!state)
        return;
    // The height is taken before loading, so that the final lua_settop clears whatever is left, be
    // it from a failed load, a script error or a clean run.
    const int top = lua_gettop(state);
    const Bstrlib::BString path = m_externalScriptPath.ToString();
    if (tavra::LuaLoadFile(state, path)) {
        if (platform::script::PCall(state, 0, 0, 0) != 0)
            tavra::LuaError(state);
    }
    lua_settop(state, top);
}

void Request::NavigateInStart()
{
    if (m_rootComponent)
        m_rootComponent->GetOpacity() = lodrin::fixed::FromInt(100);
    // Only the navigation's current request turns dialogs and input on again; one that has been
    // overtaken leaves them off for its successor.
    if (m_navigation && m_navigation->GetCurrentRequest() == this) {
        // The unsigned 32-bit difference stays right when the tick count wraps: a start at
        // 0xFFFFFFF0 and an end at 0x10 give 32.
        Log(Bstrlib::BString(u"Current request has navigated in (") +
            TickText(static_cast<std::uint32_t>(platform::clock::TickCount() - m_startTick)) +
            u"), enabling dialogs\n");
        ShellHost *host = ShellHost::Get();
        if (DialogManager *dialogs = host ? host->GetDialogManager() : nullptr)
            dialogs->SetDialogsEnabled(true);
        if (host)
            host->AllowInputProcessing(true);
    }
    m_navigatingOut = false;
    if (NavigateInFrom.HasHandlers()) {
        if (m_navigation && m_navigation->OnBackgroundAnimate.HasHandlers())
            m_navigation->OnBackgroundAnimate.invoke(static_cast<int>(m_direction));
        NavigateInFrom.invoke(static_cast<int>(m_direction));
    } else {
        AtNextUpdate(m_dock, &Request::EndNavigateIn);
    }
}

void Request::EndNavigateIn()
{
    Log(Bstrlib::BString(u"Navigate in complete: ") + m_url.ToString());
    DropPrevious();
}

void Request::EndNavigateOut()
{
    Log(Bstrlib::BString(u"Navigate out complete: ") + m_url.ToString());
    if (!OnCompletion.HasHandlers())
        return;
    // This runs inside a frame of the movie: a failed page attach must not unwind
    // through the engine's update, which would leave the scene tree mid-update.
    try {
        OnCompletion.invoke();
    } catch (const std::exception &error) {
        if (m_navigation)
            m_navigation->Log(3, Bstrlib::BString(u"The next page could not be attached: ") +
                                     Bstrlib::BString::__UTF8ToBString(error.what()));
    }
}

void Request::DropPrevious()
{
    if (!m_previous)
        return;
    // Moved out first, so that m_previous is already null while the old page is taken down. The
    // old request itself is deleted at the end of this scope.
    std::unique_ptr<Request> previous = std::move(m_previous);
    previous->CancelHooks(nullptr);
    previous->CleanUp();
}

void Request::CleanUp()
{
    if (m_rootComponent) {
        // Hooks waiting on the root refer to it as their asset, so they must go before Remove
        // destroys it.
        CancelHooks(m_rootComponent);
        m_rootComponent->onLoad.Disconnect(this, &Request::OnComponentLoad);
        tavra::Component *root = m_rootComponent;
        // Cleared before Remove, so that code reached during the removal finds no root and a
        // repeated CleanUp does not remove it twice.
        m_rootComponent = nullptr;
        RequestRoot::Remove(m_page ? m_page->GetComponentReference(kPageReference) : nullptr, root, m_dock, this);
        Log(u"Finished cleaning up a request");
    } else {
        Log(u"Cleaned up a request that was never begun");
    }
    if (ShellHost *host = ShellHost::Get())
        host->RequestScriptHeapCompaction();
}

} // namespace Trelin
