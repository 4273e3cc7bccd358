#pragma once
// Moves the shell between pages: the current page URL and the history, lookup of
// a URL in the page tree, the request that swaps the pages on screen, and the
// chrome state that page scripts watch (title, tab strip, title bar). A URL whose
// file name is "shell.page" with a "command" parameter starts a program instead.
#include "foundation/BString.h"
#include "foundation/Event.h"
#include "foundation/Fixed.h"
#include "foundation/IScopedLog.h"
#include "shell/IConfigurable.h"
#include "shell/NavigateDirection.h"
#include "tavra/include/URL.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tavra {
class Group;
class Movie;
} // namespace tavra

namespace Trelin {

class IBinarySerializable;
class Page;
class PageGroup;
class Request;

class Navigation : public IConfigurable {
public:
    // Starts a program with a command line; false when it did not start.
    using ProgramStarter = std::function<bool(const Bstrlib::BString &program, const Bstrlib::BString &commandLine)>;

    Navigation();
    ~Navigation() override;

    void Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child) override;
    void Accept(ConfigurationDeserializer &deserializer) override;

    // True when it navigated or started a program. Throws std::runtime_error
    // "Navigation::Navigate could not find the tavra group GizmoDock" before
    // changing anything when the running movie has no such group.
    bool Navigate(const lodrin::URL &url, bool pushOntoHistory = true, bool fadeOutPrevious = false);
    // False for an empty history; else navigates to the last entry (taken off).
    bool NavigateBack();
    void PushOntoHistory(const lodrin::URL &url);
    // Entries the history keeps, the oldest going first: pages switched to from
    // outside all day long (each a new entry, cleared only by Home) do not pile up.
    static constexpr std::size_t kHistoryDepth = 64;
    // Home, with the dialogs cancelled: by the navigation, or here when home is
    // shown already.
    void NavigateHome();

    Request *GetCurrentRequest() const noexcept { return m_currentRequest.get(); }
    PageGroup *GetTopLevelPageGroup() const noexcept { return m_rootGroup.get(); }
    Bstrlib::BString GetTitle() const { return m_title; }
    void SetTitle(const Bstrlib::BString &title);
    bool GetTabVisibility() const noexcept { return m_tabVisibility; }
    void SetTabVisibility(bool visible);
    lodrin::fixed GetTabTrayOpacity() const noexcept { return m_tabTrayOpacity; }
    void SetTabTrayOpacity(lodrin::fixed opacity);
    bool GetTitlebarVisibility() const noexcept { return m_titlebarVisibility; }
    void SetTitlebarVisibility(bool visible);

    // The "GizmoDock" group of the running movie. Throws std::runtime_error
    // "Navigation::Navigate could not find the tavra group GizmoDock".
    tavra::Group *GetGizmoDock() const;
    // Walks from group along the URL's directories; an empty URL names the default page.
    static bool FindPage(lodrin::URL url, PageGroup *group, PageGroup *&foundGroup, Page *&foundPage);
    static void SerializeToURLParameter(lodrin::URL &url, const Bstrlib::BString &name, IBinarySerializable &object);
    static bool DeserializeFromURLParameter(lodrin::URL &url, const Bstrlib::BString &name, IBinarySerializable &object);
    // Its file name is "shell.page" (any case) and it has a non-empty "command".
    static bool IsShellCommand(const lodrin::URL &url);

    // Set by the application once the start movie exists.
    void SetMovie(tavra::Movie *movie);
    tavra::Movie *GetMovie() const noexcept { return m_movie.get(); }
    // The application's "navigation" log; nothing is logged without one.
    void SetLog(boost::intrusive_ptr<Log::IScopedLog> log) { m_log = std::move(log); }
    Log::IScopedLog *GetLog() const noexcept { return m_log.get(); }
    // How shell commands start programs (by default through the platform's process start).
    void SetProgramStarter(ProgramStarter starter) { m_programStarter = std::move(starter); }

    const std::vector<lodrin::URL> &GetHistory() const noexcept { return m_history; }
    const lodrin::URL &GetCurrentURL() const noexcept { return m_currentURL; }

    // A log line at level (0 trace, 1 information, 2 warning, 3 error) when enabled.
    void Log(int level, const Bstrlib::BString &text) const;

    // The new request's direction (always None).
    lodrin::event<void(int)> OnNavigate;
    lodrin::event<void()> OnTabVisibilityChanged;
    lodrin::event<void()> OnTabTrayOpacityChanged;
    lodrin::event<void()> OnTitleChanged;
    lodrin::event<void()> OnTitlebarVisibilityChanged;
    // (handled): a handler that sets it stops NavigateHome.
    lodrin::event<void(bool &)> OnNavigateHome;
    lodrin::event<void(int)> OnBackgroundAnimate;

    // The events as scripts see them.
    lodrin::detail::ILuaEvent &GetOnNavigate() noexcept { return OnNavigate; }
    lodrin::detail::ILuaEvent &GetOnTabVisibilityChanged() noexcept { return OnTabVisibilityChanged; }
    lodrin::detail::ILuaEvent &GetOnTabTrayOpacityChanged() noexcept { return OnTabTrayOpacityChanged; }
    lodrin::detail::ILuaEvent &GetOnTitleChanged() noexcept { return OnTitleChanged; }
    lodrin::detail::ILuaEvent &GetOnTitlebarVisibilityChanged() noexcept { return OnTitlebarVisibilityChanged; }
    lodrin::detail::ILuaEvent &GetOnNavigateHome() noexcept { return OnNavigateHome; }
    lodrin::detail::ILuaEvent &GetOnBackgroundAnimate() noexcept { return OnBackgroundAnimate; }

    static void *s_pvSwigType;

private:
    bool StartShellCommand(const lodrin::URL &url);
    void Remember(const lodrin::URL &url);

    std::unique_ptr<PageGroup> m_rootGroup;
    std::vector<lodrin::URL> m_history;
    std::unique_ptr<Request> m_currentRequest;
    lodrin::URL m_currentURL;
    boost::intrusive_ptr<tavra::Movie> m_movie;
    Bstrlib::BString m_title;
    bool m_tabVisibility = false;
    lodrin::fixed m_tabTrayOpacity;
    bool m_titlebarVisibility = true;
    boost::intrusive_ptr<Log::IScopedLog> m_log;
    ProgramStarter m_programStarter;
};

} // namespace Trelin
