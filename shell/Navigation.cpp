/*
 * Moves the shell between the pages of a tree of page groups and keeps the list of URLs that Back
 * returns to. Navigate does the central work: it turns away a repeat of the current URL, hands
 * shell commands to the program starter, and otherwise looks the page up and builds a Request that
 * takes over the one before it. NavigateBack and NavigateHome choose a URL and go through
 * Navigate. Listeners hear of changes through events raised once the new value is stored. The last
 * two functions keep an object's bytes in the host's memory settings, with only their key in the
 * URL.
 */
#include "shell/Navigation.h"

#include "foundation/LogEntry.h"
#include "platform/clock/Clock.h"
#include "shell/ConfigurationDeserializer.h"
#include "shell/DialogManager.h"
#include "shell/IBinarySerializable.h"
#include "shell/Page.h"
#include "shell/PageGroup.h"
#include "shell/ProgramStart.h"
#include "shell/Request.h"
#include "shell/ShellHost.h"
#include "tavra/include/Group.h"
#include "tavra/include/Movie.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/Scene.h"

#include <stdexcept>
#include <string>

namespace Trelin {

void *Navigation::s_pvSwigType = nullptr;
void *IBinarySerializable::s_pvSwigType = nullptr;

namespace {

Bstrlib::BString Number(long long value)
{
    const std::string text = std::to_string(value);
    return Bstrlib::BString::__ASCIIToBString(text.c_str());
}

Bstrlib::BString TickPrefix()
{
    return Bstrlib::BString(u"[Trelin][Navigation][") + Number(platform::clock::TickCount()) + u"] ";
}

// The file name: the text before any "?", after its last "\" or "/".
Bstrlib::BString FileName(const lodrin::URL &url)
{
    // Keeps the string alive while the view below points into it.
    const Bstrlib::BString text = url.ToString(lodrin::URLParts::All);
    std::u16string_view view = text.view();
    const std::size_t query = view.find(u'?');
    // The query goes first, so that a slash inside a parameter is not taken for a path separator:
    // "a/b.page?x=c/d" gives "b.page". Without a "?" the find yields npos and substr keeps the
    // whole text.
    view = view.substr(0, query);
    const std::size_t slash = view.find_last_of(u"\\/");
    if (slash != std::u16string_view::npos)
        view.remove_prefix(slash + 1);
    return Bstrlib::BString(view);
}

} // namespace

Navigation::Navigation()
    : m_tabTrayOpacity(lodrin::fixed::FromInt(100)), m_programStarter(&StartProgram)
{
}

Navigation::~Navigation()
{
    // The requests' components hang under the running movie: they go while it is there.
    m_currentRequest.reset();
    // Goes after the request, which was built with raw pointers to a group and a page of this
    // tree.
    m_rootGroup.reset();
}

void Navigation::Register(ConfigurationType type, const Bstrlib::BString &, IConfigurable *child)
{
    // Owns the child from the start, so one of another type is destroyed on return. A page group
    // becomes the root and replaces an earlier root.
    std::unique_ptr<IConfigurable> owned(child);
    if (type != ConfigurationType::PageGroup)
        return;
    m_rootGroup.reset(static_cast<PageGroup *>(owned.release()));
    m_rootGroup->AssignPaths(lodrin::URL(Bstrlib::BString(u"Trelin://")), 0);
}

void Navigation::Accept(ConfigurationDeserializer &deserializer) { deserializer.VisitChildren(*this); }

void Navigation::Log(int level, const Bstrlib::BString &text) const
{
    // Without a log, or at a disabled level, nothing is written, though the caller has already
    // built the text.
    if (!m_log || !m_log->IsEnabled(level))
        return;
    if (auto entry = m_log->CreateEntry(level))
        entry->GetStream() << text;
}

void Navigation::SetMovie(tavra::Movie *movie) { m_movie = movie; }

bool Navigation::IsShellCommand(const lodrin::URL &url)
{
    // Both parts are needed: a file name equal to shell.page in any letter case, and a command
    // parameter that is not empty.
    return FileName(url).caselessEqual(Bstrlib::BString(u"shell.page")) &&
           url.GetParameter(Bstrlib::BString(u"command")).length() != 0;
}

bool Navigation::StartShellCommand(const lodrin::URL &url)
{
    const Bstrlib::BString program = url.GetParameter(Bstrlib::BString(u"command"));
    const Bstrlib::BString commandLine = url.GetParameter(Bstrlib::BString(u"parameters"));
    return m_programStarter && m_programStarter(program, commandLine);
}

tavra::Group *Navigation::GetGizmoDock() const
{
    tavra::Asset *found = nullptr;
    tavra::Scene *root = m_movie ? m_movie->GetActiveScene() : nullptr;
    // The type test is what makes the static_cast below valid. No movie, no active scene, no such
    // asset or one of another type all end in the throw, so callers never get null.
    if (root && root->FindFirst(Bstrlib::BString(u"GizmoDock"), &found) && found && found->TypeOf(u"Group"))
        return static_cast<tavra::Group *>(found);
    throw std::runtime_error("Navigation::Navigate could not find the tavra group GizmoDock");
}

// Walks down one group per directory, consuming its own copy of the URL. With two directories it
// calls FindGroup twice, then finds no directory left and asks that group for the page, or for its
// default page when nothing remains of the URL. An unknown directory makes group null and ends the
// loop. The out parameters are written only on success.
bool Navigation::FindPage(lodrin::URL url, PageGroup *group, PageGroup *&foundGroup, Page *&foundPage)
{
    while (group) {
        const Bstrlib::BString directory = url.PopRootDirectory();
        if (directory.length() == 0) {
            Page *page = nullptr;
            if (url.GetType() != lodrin::URLType::Empty)
                page = group->FindPage(url.ToString(lodrin::URLParts::All));
            else
                page = group->GetDefaultPage();
            if (!page)
                return false;
            foundGroup = group;
            foundPage = page;
            return true;
        }
        group = group->FindGroup(directory);
    }
    return false;
}

bool Navigation::Navigate(const lodrin::URL &target, bool pushOntoHistory, bool fadeOutPrevious)
{
    lodrin::URL url(target);
    Log(0, TickPrefix() + u"Navigating to " + url.ToString());

    if (lodrin::URL::GetRelationship(m_currentURL, url) == lodrin::kSameLocation) {
        const auto &a = m_currentURL.GetParameters().GetMap();
        const auto &b = url.GetParameters().GetMap();
        // The same location with other parameters still counts as a new navigation.
        if (a == b) {
            Log(2, u"last page is equal to current page");
            return false;
        }
    }

    // Handled before the page lookup and before m_currentURL changes, so the shown page stays
    // current and the same command can be started again.
    if (IsShellCommand(url)) {
        const bool started = StartShellCommand(url);
        if (started)
            Log(2, u"shouldn't add a shell-out to history since by the time you back to Trelin, it's as if you "
                   u"went \"back\"");
        else
            Log(3, Bstrlib::BString(u"Could not start the program of ") + url.ToString());
        return started;
    }

    PageGroup *group = nullptr;
    Page *page = nullptr;
    if (!FindPage(url, m_rootGroup.get(), group, page)) {
        Log(3, Bstrlib::BString(u"Unable to find page to navigate to: ") + url.ToString());
        return false;
    }
    if (!page->GetVisibility())
        return false;
    if (!page->ComponentExists(Bstrlib::BString(u"page"))) {
        Log(3, Bstrlib::BString(u"The page has no component reference \"page\": ") + url.ToString());
        return false;
    }

    // Found before anything changes: a movie without the dock leaves the navigation as it was.
    tavra::Group *dock = GetGizmoDock();

    Log(0, Bstrlib::BString(u"navigate direction: ") + Number(static_cast<int>(NavigateDirection::None)));
    lodrin::URL previousURL = m_currentURL;
    // The entry is the leaving request's own URL: a page keeps its state there
    // (where its list stood) and finds it again when Back returns to it.
    if (pushOntoHistory && m_currentURL.GetType() != lodrin::URLType::Empty)
        Remember(m_currentRequest ? m_currentRequest->GetURL() : m_currentURL);
    // Set only after every check has passed, so a refused navigation leaves the URL that the next
    // repeat test compares with. Remember has to run before this line and before the move below,
    // as it reads the old URL or the old request.
    m_currentURL = url;

    // The new request takes ownership of the one being left, which stays reachable through
    // GetPreviousRequest.
    m_currentRequest = std::make_unique<Request>(group, page, dock, url, std::move(m_currentRequest),
                                                 page->GetExternalScriptPath(), this);
    Request *request = m_currentRequest.get();
    OnNavigate.invoke(static_cast<int>(NavigateDirection::None));
    request->Begin(fadeOutPrevious);

    // Moving up or down within one branch clears the title, any other move shows the page's own.
    // With no previous request the title stays as it is.
    if (Request *previous = request->GetPreviousRequest()) {
        const auto relation = lodrin::URL::GetRelationship(request->GetURL(), previous->GetURL());
        if (relation == lodrin::URLRelationships::Ancestor || relation == lodrin::URLRelationships::Descendant)
            SetTitle(Bstrlib::BString());
        else
            SetTitle(page->GetTitle());
    }
    m_titlebarVisibility = true;
    OnTitlebarVisibilityChanged.invoke();
    // Each page starts with the title bar shown and the tray at 100, whatever the page before it
    // had set.
    m_tabTrayOpacity = lodrin::fixed::FromInt(100);
    OnTabTrayOpacityChanged.invoke();

    if (ShellHost *host = ShellHost::Get())
        host->PostRenderRequest(2);
    return true;
}

bool Navigation::NavigateBack()
{
    if (m_history.empty())
        return false;
    // Copied before pop_back destroys the element. The navigation then runs without a push, or the
    // page being left would become the next target of Back.
    lodrin::URL last = m_history.back();
    m_history.pop_back();
    try {
        return Navigate(last, false, false);
    } catch (...) {
        // A navigation that could not start changed nothing, the history included.
        m_history.push_back(last);
        throw;
    }
}

void Navigation::PushOntoHistory(const lodrin::URL &url)
{
    Remember(url);
}

void Navigation::Remember(const lodrin::URL &url)
{
    // Makes room by dropping the oldest entries, so the push never takes the list past
    // kHistoryDepth. With a depth of 10, a list of 10 loses its first entry, keeps 9 and ends at
    // 10 again.
    if (m_history.size() >= kHistoryDepth)
        m_history.erase(m_history.begin(), m_history.end() - std::ptrdiff_t(kHistoryDepth - 1));
    m_history.push_back(url);
}

void Navigation::NavigateHome()
{
    bool handled = false;
    // A listener can take over the Home action by setting the flag; history and page are then left
    // alone.
    OnNavigateHome.invoke(handled);
    if (handled || !m_rootGroup)
        return;
    Page *home = m_rootGroup->GetFirstVisiblePage();
    if (!home)
        return;
    // Home starts a fresh history: with the list empty and no push below, NavigateBack returns
    // false there.
    m_history.clear();
    // A navigation cancels the dialogs as it begins; when home is already shown
    // there is none, and the dialogs over home are cancelled here, so that Home
    // closes them on every page.
    if (!Navigate(home->GetPath(), false, true))
        if (ShellHost *host = ShellHost::Get())
            if (DialogManager *dialogs = host->GetDialogManager())
                dialogs->CancelCurrentRequests();
}

void Navigation::SetTitle(const Bstrlib::BString &title)
{
    m_title = title;
    OnTitleChanged.invoke();
}

void Navigation::SetTabVisibility(bool visible)
{
    m_tabVisibility = visible;
    OnTabVisibilityChanged.invoke();
}

void Navigation::SetTabTrayOpacity(lodrin::fixed opacity)
{
    m_tabTrayOpacity = opacity;
    OnTabTrayOpacityChanged.invoke();
}

void Navigation::SetTitlebarVisibility(bool visible)
{
    m_titlebarVisibility = visible;
    OnTitlebarVisibilityChanged.invoke();
}

void Navigation::SerializeToURLParameter(lodrin::URL &url, const Bstrlib::BString &name, IBinarySerializable &object)
{
    ShellHost *host = ShellHost::Get();
    if (!host)
        throw std::runtime_error("Navigation::SerializeToURLParameter has no settings store");
    const Bstrlib::BString key = host->GenerateStoreKey();
    std::vector<std::uint8_t> bytes;
    const int length = object.Serialize(bytes);
    // Only ever shortens the buffer: a result of 12 for 64 bytes keeps the first 12, while a
    // negative or larger result leaves all of them.
    if (length >= 0 && static_cast<std::size_t>(length) < bytes.size())
        bytes.resize(static_cast<std::size_t>(length));
    host->SetMemorySetting(key, bytes);
    url.EnsureParsed();
    url.AddParameter(name, key);
}

bool Navigation::DeserializeFromURLParameter(lodrin::URL &url, const Bstrlib::BString &name,
                                             IBinarySerializable &object)
{
    ShellHost *host = ShellHost::Get();
    const Bstrlib::BString key = url.GetParameter(name);
    // A missing host or parameter is an ordinary false here, whereas serializing without a host
    // throws.
    if (!host || key.length() == 0)
        return false;
    std::vector<std::uint8_t> bytes;
    if (!host->GetMemorySetting(key, bytes))
        return false;
    return object.Deserialize(bytes);
}

} // namespace Trelin
