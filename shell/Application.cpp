#include "shell/Application.h"

#include "foundation/CoreConLogListener.h"
#include "foundation/DebugOutputLogListener.h"
#include "foundation/FileLogListener.h"
#include "foundation/ILogListener.h"
#include "foundation/LuaStateRecord.h"
#include "platform/clock/Clock.h"
#include "platform/display/Display.h"
#include "platform/fs/CePath.h"
#include "platform/gdi/Font.h"
#include "platform/pim/ContactStore.h"
#include "platform/registry/Registry.h"
#include "platform/script/Script.h"
#include "platform/text/Utf.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "services/audio/MusicCallPause.h"
#include "services/common/LogLine.h"
#include "services/contacts/ContactsLog.h"
#include "services/contacts/PoomDatabase.h"
#include "services/contacts/PoomWhereCondition.h"
#include "services/database/Exception.h"
#include "services/http/HttpFileDownloader.h"
#include "services/machine_status/WatchedMachineStatus.h"
#include "shell/ComponentReference.h"
#include "shell/ConfigurationDeserializer.h"
#include "shell/ConfigurationLoader.h"
#include "shell/DialogManager.h"
#include "shell/DialogRequest.h"
#include "shell/KeyboardDriver.h"
#include "shell/Navigation.h"
#include "shell/Page.h"
#include "shell/PageGroup.h"
#include "shell/PreloadImage.h"
#include "shell/ScriptStates.h"
#include "shell/Shell.h"
#include "shell/ShellMovie.h"
#include "shell/ShellPreviews.h"
#include "shell/StartMovieStamp.h"
#include "shell/TraceTargets.h"
#include "shell/UserLocale.h"
#include "tavra/include/Component.h"
#include "tavra/include/Debug.h"
#include "tavra/include/EngineLibrary.h"
#include "tavra/include/Locale.h"
#include "tavra/include/ResourceCache.h"
#include "tavra/include/ScriptHost.h"
#include "tavra/include/TypedKey.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace Trelin {

using Bstrlib::BString;
namespace window = platform::window;

void *Application::s_pvSwigType = nullptr;

namespace {

std::atomic<Application *> g_instance{nullptr};

// The clock the window queues stamp their messages with.
std::uint32_t InputClockNow()
{
    return window::MessageQueue::Now();
}

// The window timer that settles the page once its frames have paused.
constexpr std::uintptr_t kRestTimer = 0x5E77;

lodrin::URL Absolute(lodrin::URL url)
{
    url.EnsureParsed();
    if (url.GetType() == lodrin::URLType::Relative)
        return lodrin::URL::MakeAbsolute(lodrin::URL::GetCurrentModuleUrl(), url);
    return url;
}

std::u16string BoolText(bool value) { return value ? u"true" : u"false"; }

} // namespace

Application *Application::Instance() noexcept { return g_instance.load(); }

Application::Application()
    : m_globalName(u"_application"),
      m_store(new Services::Store),
      m_log(m_logManager.CreateLog(BString(u"application"))),
      m_debugListener(std::make_unique<Log::DebugOutputLogListener>()),
      m_navigator(m_logManager.CreateLog(BString(u"navigator"))),
      m_glideX(m_logManager.CreateLog(BString(u"Glidex")))
{
    if (g_instance.load())
        throw std::logic_error("Application::Application another application exists");
    if (!tavraInitialize())
        throw std::runtime_error("Application::Application tavraInitialize failed");

    const std::u16string module = platform::fs::ModulePath();
    const std::size_t slash = module.find_last_of(u'\\');
    m_rootFolder = BString(std::u16string_view(module).substr(0, slash == std::u16string::npos ? 0 : slash + 1));

    CThreadDispatcher::Register(&m_dispatcher);
    m_broadcastDispatchId = m_dispatcher.NewDispatchId();
    // The services made from now on are this application's: they use its dispatcher.
    m_services = std::make_unique<Services::ServiceRegistry>();
    // Its values post their changes to the dispatcher, so it comes after the registration.
    m_machineStatus = boost::shared_ptr<Services::MachineStatus>(new Services::WatchedMachineStatus);
    // Music waits while a call is on, whichever page shows.
    Services::AudioManager::MusicCallPause::Follow();

    SetSoftkey(0, Softkey());
    SetRightSoftkey(Softkey());

    m_navigator.OnSwipeDown.Connect(this, &Application::OnDownKeyEvent);
    m_navigator.OnSwipeUp.Connect(this, &Application::OnUpKeyEvent);
    m_navigator.OnButtonDown.Connect(this, &Application::OnNavButtonDown);
    m_navigator.OnButtonUp.Connect(this, &Application::OnNavButtonUp);
    m_glideX.OnDown.Connect(this, &Application::OnDownKeyEvent);
    m_glideX.OnUp.Connect(this, &Application::OnUpKeyEvent);
    m_glideX.OnLeft.Connect(this, &Application::OnLeftKeyEvent);
    m_glideX.OnRight.Connect(this, &Application::OnRightKeyEvent);
    m_glideX.OnSwipeComplete.Connect(this, &Application::OnSwipeComplete);

    *m_renderContext.GetSurfaceRect() = tavra::Rect(0, 0, 480, 640);
    ShellHost::Set(this);
    m_previews = std::make_unique<ShellPreviews>(this, [this] { return m_movie.get(); });
    services::contacts::ContactsLog::Attach(this, [this] { return GetScopedLog(BString(u"Contacts")); });
    Services::Shell::Attach(this, {[this] { return GetScopedLog(BString(u"Shell")); }, [this] { return m_window; }});
    g_instance.store(this);
}

Application::~Application()
{
    if (m_window)
        window::KillTimer(m_window, kRestTimer);
    Services::Shell::Detach(this);
    services::contacts::ContactsLog::Detach(this);
    m_previews.reset();
    if (ShellHost::Get() == this)
        ShellHost::Set(nullptr);
    NotifyDisplayDriver(false);
    m_dispatcher.CancelAll(m_broadcastDispatchId);
    // Pages and dialogs hold engine objects of the movie: they go before the engine stops.
    m_dialogManager.reset();
    m_navigation.reset();
    m_movie.reset();
    // Its watches post to the dispatcher from the notification thread: closed while it is registered.
    m_machineStatus.reset();
    // The services (the music player, the contact store, ...) post to the dispatcher
    // and cancel there as they end: they end now, the last made first, not among the
    // exit handlers after the dispatcher is gone.
    m_services.reset();
    SetTracing(false);
    tavraDeinitialize();
    if (CThreadDispatcher::Find() == &m_dispatcher)
        CThreadDispatcher::Unregister();
    m_traceFileListener.reset();
    m_traceSocketListener.reset();
    m_preloadImages.clear();
    tavra::ResourceCache::Destroy();
    if (g_instance.load() == this)
        g_instance.store(nullptr);
}

void Application::SetHWND(window::HWND handle)
{
    m_window = handle;
    m_navigator.SetHWND(handle);
}

void Application::Launch()
{
    {
        ConfigurationLoader loader;
        const lodrin::URL configuration =
            lodrin::URL::MakeAbsolute(lodrin::URL::GetCurrentModuleUrl(), lodrin::URL(BString(u"trelin.xml")));
        if (!loader.Load(configuration))
            throw std::runtime_error("Application::Launch could not load the configuration file.");
        loader.Deserialize(*this);
    }
    if (!m_window)
        throw std::runtime_error("Application::Launch HWND is null, SetHWND must be called first");

    // Before the stage, which waits for the GL driver started ahead: the favourites
    // are read, and the movies loaded, meanwhile. A picture made as they load
    // initializes the stage then.
    WarmUpContactStore();
    m_stage.Prepare(m_window);
    const lodrin::URL start = Absolute(m_startMovie);
    const BString path = start.ToString();
    if (path.caselessfind(u".tavra") > 0 && !StartMovieStamp::Check(path))
        throw std::runtime_error("Application::Launch the start movie's stamp does not check");

    boost::intrusive_ptr<tavra::Movie> movie;
    if (!CreateMovie(start, false, movie))
        throw std::runtime_error("Application::Launch could not create Trelin.tvx movie");
    m_movie = movie;

    if (m_navigation) {
        m_navigation->OnNavigate.Connect(this, &Application::ResetGestureModes);
        m_navigation->SetMovie(m_movie.get());
    }
    if (m_dialogManager)
        m_dialogManager->SetMovie(m_movie.get());
    StartCellBroadcast();
    if (m_navigation && m_navigation->GetTopLevelPageGroup())
        AttachComponentReferences(*m_navigation->GetTopLevelPageGroup());

    NotifyDisplayDriver(true);
    const bool staged = m_stage.Initialize(m_window);
    NotifyDisplayDriver(false);
    if (!staged)
        throw std::runtime_error("Tavra stage initialize failed");
    for (const std::unique_ptr<PreloadImage> &image : m_preloadImages)
        tavra::ResourceCache::Instance().AddPersistentTexture(image->GetPath().ToString());
}

void Application::WarmUpContactStore()
{
    // The favourites query, run once and dropped, leaves the store keeping the
    // favourites for every later page that asks. A store that cannot be read
    // leaves the pages without contacts, not the shell without pages.
    try {
        services::contacts::PoomWhereCondition favourites;
        favourites.SetCondition(services::contacts::GetContactPropertyEntry(services::contacts::QxvFavorite).name,
                                database::Equals, true);
        services::contacts::PoomDatabase::Instance().Select(&favourites, nullptr);
    } catch (const Trelin::Exception &error) {
        LogLine::Write(GetScopedLog(BString(u"Contacts")), 3,
                       u"Application::Launch could not read the favourite contacts: " +
                           std::u16string(error.GetWhere().view()) + u": " + std::u16string(error.GetMessage().view()) +
                           u"\n");
    } catch (const std::exception &error) {
        LogLine::Write(GetScopedLog(BString(u"Contacts")), 3,
                       u"Application::Launch could not read the favourite contacts: " +
                           platform::text::FromUtf8(error.what()) + u"\n");
    }
}

bool Application::CreateMovie(const lodrin::URL &url, bool noScenes, boost::intrusive_ptr<tavra::Movie> &movie)
{
    movie = new ShellMovie;
    ScriptStates::Connect(*movie, this);

    const lodrin::URL location = Absolute(url);
    movie->Initialize(m_window);
    const BString locale = UserLocale::Code();
    BString path = location.ToString();
    if (movie->Load(path, locale, noScenes)) {
        PostRenderRequest(0);
        return true;
    }
    // A text movie that does not load falls back to its binary form, which
    // must carry the stamp as the first choice would.
    path.findreplacecaseless(u".tvx", u".tavra");
    if (path.caselessfind(u".tavra") > 0 && !StartMovieStamp::Check(path)) {
        LogLine::Write(m_log, 3, u"Application::CreateMovie the stamp of the binary movie does not check");
        return false;
    }
    if (!movie->Load(path, u"en-us", noScenes))
        return false;
    PostRenderRequest(0);
    return true;
}

namespace {

// What a page at rest does not use until something on it changes: the glyphs and
// font faces its texts were drawn with (each text is in a texture now), the pages
// the databases cached. Made again, the same, when next wanted; handed back before
// the heap is trimmed, so that their memory goes back to the system.
void ReleaseRestingCaches()
{
    platform::gdi::Font::ReleaseIdleCaches();
    platform::registry::Registry::ReleaseProcessMemory();
    platform::pim::ContactStore::ReleaseIdleMemory();
}

} // namespace

bool Application::RenderFrame(bool force)
{
    if (!m_movie)
        return false;
    const bool waiting = IsWaitingForFirstPage();
    if (!GetVisibility() && !m_topMost && !force && !waiting) {
        // Hidden in the middle of its frames, the page is at rest as much as a still one.
        SettleAtRest();
        return false;
    }
    // Until the first page is in, the hidden window's frames are updated but not
    // drawn: nobody would see them, and the first one costs as much as any.
    bool more = m_movie->UpdateAndRender(waiting ? nullptr : &m_stage, &m_renderContext);
    if (waiting && (m_firstPageIn || !more)) {
        const int command = m_firstPageShowCommand;
        m_firstPageShowCommand = -1;
        // Drawn while the window is still hidden, the first picture is whole when the
        // window is mapped (the window keeps it to show as it appears): shown first and
        // drawn after, what lies under the page area would show until it is drawn.
        m_movie->UpdateReset();
        m_movie->UpdateAndRender(&m_stage, &m_renderContext);
        if (m_window)
            window::ShowWindow(m_window, command);
        // Once the first page is in sight: what downloads killed with an earlier
        // shell left goes now, whether or not a page downloads.
        Services::HTTP::HttpFileDownloader::SweepAbandonedParts();
        // Drawn again in sight, at once: what is put into a hidden window is lost.
        m_movie->UpdateReset();
        more = true;
    }
    if (m_inputAwaitsFrame && m_inputAllowed && (!waiting || m_firstPageIn)) {
        m_inputAwaitsFrame = false;
        m_inputShownAt = InputClockNow();
        // Said, so that whoever drives the shell from outside knows when a press is
        // made late enough to be taken.
        if (m_navigation)
            m_navigation->Log(0, BString(u"Page drawn: presses made from now on are taken"));
    }
    m_framesGoOn = more;
    if (!more)
        SettleAfterPause();
    return more;
}

bool Application::TakesPointer(std::uint32_t message, std::optional<std::uint32_t> made, int x, int y)
{
    if (message == window::WM_LBUTTONDOWN || message == window::WM_LBUTTONDBLCLK) {
        const std::uint32_t time = made ? *made : InputClockNow();
        // Made before the page was drawn (the difference wraps with the clock).
        const bool before = m_inputTurn != 0 && static_cast<std::int32_t>(time - m_inputShownAt) < 0;
        // The second tap of a double tap is aimed where the first was: when the
        // first changed the page (or went nowhere), the second goes nowhere too.
        const bool again = m_lastPress.known && time - m_lastPress.time <= kDoubleTapMs &&
                           std::abs(x - m_lastPress.x) <= kDoubleTapRadius &&
                           std::abs(y - m_lastPress.y) <= kDoubleTapRadius;
        const bool followsAnother = again && (m_lastPress.turn != m_inputTurn || !m_lastPress.taken);
        m_pressTaken = m_inputAllowed && !before && !followsAnother;
        // Said, so that what refused a press can be told apart (a page drawn late
        // refuses it too, for another reason).
        if (m_inputAllowed && !m_pressTaken && m_navigation)
            m_navigation->Log(0,
                              BString(before ? u"Press refused: made before the page was drawn"
                                             : u"Press refused: the second tap of a double tap that changed the page"));
        m_pressTurn = m_inputTurn;
        m_lastPress = {true, time, x, y, m_inputTurn, m_pressTaken};
        return m_pressTaken;
    }
    if (message == window::WM_LBUTTONUP) {
        const bool taken = m_pressTaken && m_pressTurn == m_inputTurn && m_inputAllowed;
        m_pressTaken = false;
        return taken;
    }
    return m_inputAllowed;
}

void Application::SettleAfterPause()
{
    if (!m_window) {
        SettleAtRest();
        return;
    }
    // Nothing drawn since the last settling: no timer, so that a still page is
    // woken by nothing.
    if (!m_compactionPending && m_stage.FramesShown() == m_framesAtTrim)
        return;
    // Set again by each frame that stops, so it runs a pause after the last. A
    // window of another thread takes no timer from this one: settled at once then.
    if (window::SetTimer(m_window, kRestTimer, kRestPauseMs, &Application::OnRestTimer) == 0)
        SettleAtRest();
}

void Application::OnRestTimer(window::HWND handle, std::uint32_t, std::uintptr_t timer, std::uint32_t)
{
    window::KillTimer(handle, timer);
    Application *application = Instance();
    // Frames that started again settle when they stop.
    if (application && application->m_window == handle && !application->m_framesGoOn)
        application->SettleAtRest();
}

void Application::SettleAtRest()
{
    // At rest after a page change, or after new frames: what drawing took and gave
    // back once the frame was shown (the driver's blocks for each change of drawing
    // state) leaves with the page at rest, not only at the next page's compaction: a
    // page the clock redraws each minute would hold it all the time it is still. Once
    // a going still: nothing is drawn or woken for it later.
    if (!m_compactionPending && m_stage.FramesShown() == m_framesAtTrim)
        return;
    m_stage.Rest();
    ReleaseRestingCaches();
    // What the pages' scripts let go of, before the heap is trimmed.
    tavra::ScriptHost::CollectGarbage();
    fast_compact();
    m_compactionPending = false;
    m_framesAtTrim = m_stage.FramesShown();
    ++m_restCount;
}

void Application::ShowOnFirstPage(int showCommand)
{
    m_firstPageShowCommand = std::max(showCommand, 0);
    m_firstPageIn = false;
}

namespace {

// The keys the movie knows by codes of their own.
unsigned int MovieKeyCode(unsigned int key)
{
    switch (key) {
    case 0x5B: return 224;
    case 0x5C: return 225;
    case KeyboardDriver::kTalkKey: return 226;
    case KeyboardDriver::kEndKey: return 227;
    default: return key;
    }
}

} // namespace

bool Application::SendKey(int type, unsigned int key, bool flag)
{
    const char16_t typed = static_cast<char16_t>(MovieKeyCode(key) & 0xFFFFu);
    return SendKey(type, key, flag, typed ? std::u16string_view(&typed, 1) : std::u16string_view());
}

bool Application::SendKey(int type, unsigned int key, bool flag, std::u16string_view typed)
{
    ForgetLastPress();
    if (!m_movie)
        return false;
    const auto event = static_cast<tavra::KeyboardEvent::Value>(type);
    // A dialog takes the keys while it shows, as it takes the finger: nothing under it hears them.
    const DialogRequest *dialog = m_dialogManager ? m_dialogManager->GetTop() : nullptr;
    if (const tavra::Component *shown = dialog ? dialog->GetRootComponent() : nullptr)
        return tavra::ProcessTypedKeyEventWithin(*m_movie, *shown, event, MovieKeyCode(key), flag, typed);
    return tavra::ProcessTypedKeyEvent(*m_movie, event, MovieKeyCode(key), flag, typed);
}

bool Application::ProcessKey(int type, unsigned int key, bool flag)
{
    return m_inputAllowed && SendKey(type, key, flag);
}

void Application::AllowInputProcessing(bool allow)
{
    // A page that has come in takes input again.
    if (allow && !m_inputAllowed && IsWaitingForFirstPage())
        m_firstPageIn = true;
    if (allow != m_inputAllowed) {
        ++m_inputTurn;
        // Shown once the next frame has drawn it; until then (and should no frame
        // come) from now.
        m_inputAwaitsFrame = allow;
        m_inputShownAt = InputClockNow();
    }
    m_inputAllowed = allow;
    if (m_navigation)
        m_navigation->Log(0, BString(allow ? u"Enabling input" : u"Disabling input"));
}

// The phone also counted the shell library's own state query here; this desktop has
// none, so the flag that window activation keeps is the whole answer.
bool Application::GetVisibility() const { return m_visible; }

void Application::SetVisible(bool visible)
{
    if (visible == GetVisibility())
        return;
    m_visible = visible;
    LogLine::Write(m_log, 0, LogLine::Stamp(u"Application") + u"Window visibility status changed: " + BoolText(visible));
    OnVisibilityChanged.invoke();
    m_compactionPending = true;
}

void Application::SetVisibility(bool visible)
{
    if (!m_window)
        return;
    if (visible) {
        window::ShowWindow(m_window, window::SW_SHOWNORMAL);
        window::SetForegroundWindow(m_window);
    } else {
        // Without the phone's home screen nothing comes to the front: the page
        // would go dark under live softkeys. The shell stays as it is.
        if (!window::FindWindow(u"DesktopExplorerWindow"))
            return;
        window::ShowWindow(m_window, window::SW_MINIMIZE);
    }
}

void Application::SetTopMost(bool on)
{
    // The desktop has no topmost band: the flag alone keeps frames coming while hidden.
    m_topMost = on;
}

bool Application::IsLandscapeEnabled()
{
    return m_store->GetStringValue(Services::Store::kPersistentProvider, BString(u"EnableLandscape")) ==
           BString(u"true");
}

int Application::GetOrientation()
{
    if (!IsLandscapeEnabled())
        return 0;
    const int degrees = platform::display::GetOrientation();
    return degrees == 90 || degrees == 270 ? 1 : 0;
}

void Application::SetViewportSize()
{
    int width = 0;
    int height = 0;
    if (m_window && platform::display::ClientSize(m_window, width, height))
        *m_renderContext.GetSurfaceRect() = tavra::Rect(0, 0, width, height);
}

void Application::NotifyDisplayDriver(bool entering3D)
{
    if (entering3D == m_display3D)
        return;
    m_display3D = entering3D;
    platform::display::DriverEscape(entering3D ? 100025u : 100026u);
}

void Application::SetTracing(bool on)
{
    if (on == m_tracing)
        return;
    Log::ILogListener *listeners[] = {m_debugListener.get(), m_traceFileListener.get(), m_traceSocketListener.get()};
    for (Log::ILogListener *listener : listeners) {
        if (!listener)
            continue;
        if (on)
            m_logManager.AddListener(listener, 0, BString());
        else
            m_logManager.RemoveListener(listener);
    }
    if (on)
        tavra::Debug::OnTrace.Connect(this, &Application::OnEngineTrace);
    else
        tavra::Debug::OnTrace.Disconnect(this, &Application::OnEngineTrace);
    m_tracing = on;
}

void Application::ReplaceListener(std::unique_ptr<Log::ILogListener> &slot, std::unique_ptr<Log::ILogListener> listener)
{
    if (slot)
        m_logManager.RemoveListener(slot.get());
    slot = std::move(listener);
    if (m_tracing && slot)
        m_logManager.AddListener(slot.get(), 0, BString());
}

void Application::SetTraceFile(const BString &path)
{
    ReplaceListener(m_traceFileListener, std::make_unique<Log::FileLogListener>(TraceTargets::OpenTraceFile(path)));
}

void Application::SetTraceSocket(const BString &addressAndPort)
{
    BString host;
    unsigned port = 0;
    TraceTargets::ParseTraceSocket(addressAndPort, host, port);
    ReplaceListener(m_traceSocketListener, std::make_unique<Log::CoreConLogListener>(host, port));
}

void Application::OnEngineTrace(const char16_t *text)
{
    // The text goes into one string kept for it (its buffer reused when it fits):
    // a page that traces each row it shows takes no block here for it.
    static const BString category(u"tavra");
    thread_local BString line;
    line = text;
    m_logManager.Dispatch(line, 0, category);
}

boost::intrusive_ptr<Log::IScopedLog> Application::GetScopedLog(const BString &category)
{
    return m_logManager.CreateLog(category);
}

void Application::SetSoftkey(int index, const Softkey &binding)
{
    (index == 0 ? m_leftSoftkey : m_rightSoftkey) = binding;
    OnSoftkeyChanged.invoke(index, binding.GetText());
}

void Application::SetRightSoftkey(const Softkey &binding) { SetSoftkey(1, binding); }

void Application::SaveSoftkeyState()
{
    m_leftSoftkeyStack.push_back(m_leftSoftkey);
    m_rightSoftkeyStack.push_back(m_rightSoftkey);
}

void Application::RestoreSoftkeySate()
{
    if (m_leftSoftkeyStack.empty()) {
        LogLine::Write(m_log, 0, u"Attempted to restore a LSK that isn't in the stack!");
    } else {
        SetSoftkey(0, m_leftSoftkeyStack.back());
        m_leftSoftkeyStack.pop_back();
    }
    if (m_rightSoftkeyStack.empty()) {
        LogLine::Write(m_log, 0, u"Attempted to restore a RSK that isn't in the stack!");
    } else {
        SetRightSoftkey(m_rightSoftkeyStack.back());
        m_rightSoftkeyStack.pop_back();
    }
}

void Application::ClearSavedSoftkeyState()
{
    m_leftSoftkeyStack.clear();
    m_rightSoftkeyStack.clear();
}

void Application::ClearSoftkeys()
{
    SetSoftkey(0, Softkey());
    SetRightSoftkey(Softkey());
}

void Application::InvokeSoftkey(int index)
{
    ForgetLastPress();
    if (!m_inputAllowed)
        return;
    if (m_window && !GetVisibility()) {
        const window::HWND foreground = window::GetForegroundWindow();
        if (foreground && window::GetWindowProcessId(foreground) != window::GetWindowProcessId(m_window)) {
            window::ShowWindow(m_window, window::SW_SHOWNORMAL);
            window::SetForegroundWindow(m_window);
        }
    }
    // A copy: the callback may set a new binding on this side.
    const Softkey binding = index == 0 ? m_leftSoftkey : m_rightSoftkey;
    binding.Invoke();
}

BString Application::GetLocalizedString(const BString &text)
{
    if (m_movie && text.find(u"[[") == 0)
        return m_movie->GetLocale()->GetString(text);
    return text;
}

bool Application::SendKeyPair(unsigned int key)
{
    const bool down = SendKey(1, key, false);
    const bool up = SendKey(2, key, false);
    return down || up;
}

void Application::OnUpKeyEvent(out_param<bool> handled)
{
    if (!handled.get() && m_inputAllowed && SendKeyPair(228))
        handled.set(true);
}

void Application::OnDownKeyEvent(out_param<bool> handled)
{
    if (!handled.get() && m_inputAllowed && SendKeyPair(229))
        handled.set(true);
}

void Application::OnLeftKeyEvent(out_param<bool> handled)
{
    if (!handled.get() && m_inputAllowed && SendKeyPair(231))
        handled.set(true);
}

void Application::OnRightKeyEvent(out_param<bool> handled)
{
    if (!handled.get() && m_inputAllowed && SendKeyPair(230))
        handled.set(true);
}

void Application::OnNavButtonDown(unsigned int key, out_param<bool> handled)
{
    if (handled.get())
        return;
    LogLine::Write(m_log, 0, u"keydown " + LogLine::Number(key));
    if (m_inputAllowed && SendKey(1, key, false))
        handled.set(true);
}

void Application::OnNavButtonUp(unsigned int key, out_param<bool> handled)
{
    if (handled.get())
        return;
    LogLine::Write(m_log, 0, u"keyup " + LogLine::Number(key));
    if (m_inputAllowed && SendKey(2, key, false))
        handled.set(true);
}

void Application::OnSwipeComplete(unsigned int code, int x, int y)
{
    if (m_movie && m_inputAllowed)
        m_movie->ProcessSwipeCompleteEvent(code, x, y);
}

void Application::ResetGestureModes(int)
{
    m_navigator.SetMode(Services::Navigator::NavigatorMode::VerticalSwipe);
    m_glideX.SetVerticalEnabled(true);
    m_glideX.SetHorizontalEnabled(true);
}

void Application::StartCellBroadcast()
{
    // There is no radio interface layer to receive cell broadcasts from: the
    // setting is honoured by leaving broadcasts off, as a failed radio start does.
    if (m_store->GetIntValue(Services::Store::kPersistentProvider, BString(u"EnableBroadcastMsg")) == 1)
        LogLine::Write(m_log, 2, u"Cell broadcasts are enabled but no radio interface is available");
}

void Application::OnCellBroadcast(std::uint32_t code, const void *data, std::uint32_t size)
{
    if (code != 0x80000004u || !data)
        return;
    const std::uint32_t units = std::min<std::uint32_t>(size / 2, 256);
    std::u16string text(units, u'\0');
    std::memcpy(text.data(), data, units * 2);
    m_dispatcher.Post(m_broadcastDispatchId, [this, text = std::move(text)] {
        m_broadcastText = BString(std::u16string_view(text));
        OnBroadcastMessageChanged.invoke();
    });
}

void Application::AttachComponentReferences(PageGroup &group)
{
    for (const auto &child : group.GetGroupsByName())
        AttachComponentReferences(*child.second);
    for (const auto &page : group.GetPagesByName())
        for (const auto &reference : page.second->GetComponentReferences())
            reference.second->Attach(m_movie.get());
}

void Application::Register(ConfigurationType type, const BString &, IConfigurable *child)
{
    switch (type) {
    case ConfigurationType::Navigation:
        m_navigation.reset(static_cast<Navigation *>(child));
        m_navigation->SetLog(m_logManager.CreateLog(BString(u"navigation")));
        break;
    case ConfigurationType::DialogManager:
        m_dialogManager.reset(static_cast<DialogManager *>(child));
        break;
    case ConfigurationType::PreloadImage:
        m_preloadImages.emplace_back(static_cast<PreloadImage *>(child));
        break;
    default:
        delete child;
        break;
    }
}

void Application::Accept(ConfigurationDeserializer &deserializer)
{
    deserializer.ReadApplication(m_startMovie);
    deserializer.VisitChildren(*this);
}

void Application::PublishScriptGlobal(lua_State *state) { ScriptStates::SetApplicationGlobal(state, *this); }

lodrin::SwigScriptObject Application::CreateScriptObject() { return {s_pvSwigType, this, 0}; }

int Application::GetPersistentIntSetting(const BString &name)
{
    return m_store->GetIntValue(Services::Store::kPersistentProvider, name);
}

lodrin::event<void()> *Application::GetPersistentSettingChangedEvent(const BString &name)
{
    return m_store->GetValueChangedEvent(Services::Store::kPersistentProvider, name);
}

BString Application::GenerateStoreKey() { return m_store->GenerateKey(); }

void Application::SetMemorySetting(const BString &name, const std::vector<std::uint8_t> &bytes)
{
    m_store->GetProvider(Services::Store::kMemoryProvider)
        ->SetBinaryValue(name, BinaryRegistryData(bytes.data(), std::uint32_t(bytes.size())));
}

bool Application::GetMemorySetting(const BString &name, std::vector<std::uint8_t> &bytes)
{
    const BinaryRegistryData data = m_store->GetBinaryValue(Services::Store::kMemoryProvider, name);
    if (!data.GetData())
        return false;
    bytes.assign(data.GetData(), data.GetData() + data.GetSize());
    return true;
}

void Application::PostRenderRequest(std::uintptr_t wParam)
{
    if (m_window)
        window::PostMessage(m_window, tavra::Movie::kRenderRequestMessage, wParam, 0);
}

} // namespace Trelin
