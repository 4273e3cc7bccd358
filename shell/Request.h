#pragma once
// One navigation: takes the previous page off the screen, attaches the new one
// under "GizmoDock", runs the page's script and lets both pages' scripts animate
// the change (NavigateOutTo / NavigateInFrom, answered by NavigateComplete). Each
// request is the global "_request" of its page's scripts. Requests chain through
// their previous-request links; a request owns its previous one.
#include "foundation/BString.h"
#include "foundation/Event.h"
#include "foundation/SwigScriptObject.h"
#include "shell/IScriptGlobal.h"
#include "shell/NavigateDirection.h"
#include "tavra/include/URL.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tavra {
class Asset;
class Component;
class Group;
} // namespace tavra

namespace Trelin {

class Navigation;
class UpdateHook;
class Page;
class PageGroup;

class Request : public IScriptGlobal {
public:
    Request(PageGroup *pageGroup, Page *page, tavra::Group *dock, const lodrin::URL &url,
            std::unique_ptr<Request> previous, const lodrin::URL &externalScriptPath, Navigation *navigation);
    ~Request() override;
    Request(const Request &) = delete;
    Request &operator=(const Request &) = delete;

    void Begin(bool fadeOutPrevious);
    // Ends the navigate-out phase (while navigating out) or the navigate-in phase at
    // the dock's next update.
    void NavigateComplete();

    PageGroup *GetPageGroup() const noexcept { return m_pageGroup; }
    Page *GetPage() const noexcept { return m_page; }
    lodrin::URL &GetURL() noexcept { return m_url; }
    Request *GetPreviousRequest() const noexcept { return m_previous.get(); }
    bool GetHasPreviousRequest() const noexcept { return m_previous != nullptr; }
    tavra::Component *GetRootComponent() const noexcept { return m_rootComponent; }
    bool IsNavigatingOut() const noexcept { return m_navigatingOut; }
    NavigateDirection GetDirection() const noexcept { return m_direction; }

    lodrin::SwigScriptObject CreateScriptObject() override;
    Bstrlib::BString GetGlobalName() override { return m_globalName; }

    // (direction)
    lodrin::event<void(int)> NavigateInFrom;
    lodrin::event<void(int)> NavigateOutTo;
    // The page has navigated out (the next request's page attach listens).
    lodrin::event<void()> OnCompletion;

    lodrin::detail::ILuaEvent &GetNavigateInFrom() noexcept { return NavigateInFrom; }
    lodrin::detail::ILuaEvent &GetNavigateOutTo() noexcept { return NavigateOutTo; }

    static void *s_pvSwigType;

private:
    void AttachPage();
    void OnComponentLoad(lodrin::SwigScriptObject);
    void NavigateInStart();
    void EndNavigateIn();
    void EndNavigateOut();
    void RunPageScript();
    // Cleans up and deletes the previous request.
    void DropPrevious();
    // Detaches and deletes the root component.
    void CleanUp();
    // Runs action once at the next update of asset.
    void AtNextUpdate(tavra::Asset *asset, void (Request::*action)());
    // Cancels the pending runs on asset (all when null).
    void CancelHooks(tavra::Asset *asset);
    void Log(const Bstrlib::BString &text) const;

    Bstrlib::BString m_globalName;
    bool m_navigatingOut = false;
    tavra::Group *m_dock;
    PageGroup *m_pageGroup;
    Page *m_page;
    lodrin::URL m_url;
    NavigateDirection m_direction = NavigateDirection::None;
    std::unique_ptr<Request> m_previous;
    tavra::Component *m_rootComponent = nullptr;
    lodrin::URL m_externalScriptPath;
    std::uint32_t m_startTick = 0;
    Navigation *m_navigation;
    bool m_scriptRun = false;
    std::vector<std::unique_ptr<UpdateHook>> m_hooks;
};

} // namespace Trelin
