#pragma once
// The shell's central object: the engine objects of the main window (stage,
// render context, root movie), the UI dispatcher, the settings store, the logs,
// the navigation and dialogs read from the configuration, the hardware-input
// services and the softkeys. One at a time: the process entry makes it on the UI
// thread, owns it, and hands it to what uses it.
#include "foundation/BString.h"
#include "foundation/CThreadDispatcher.h"
#include "foundation/Event.h"
#include "foundation/IScopedLog.h"
#include "foundation/LogManager.h"
#include "foundation/OutParam.h"
#include "platform/window/WindowTypes.h"
#include "services/common/ServiceRegistry.h"
#include "services/machine_status/Store.h"
#include "shell/GlideX.h"
#include "shell/IConfigurable.h"
#include "shell/IScriptGlobal.h"
#include "shell/Navigator.h"
#include "shell/ShellHost.h"
#include "shell/Softkey.h"
#include "tavra/include/GLESStage.h"
#include "tavra/include/Movie.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/URL.h"

#include <string_view>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <memory>
#include <optional>
#include <vector>

struct lua_State;

namespace Trelin::Log {
class ILogListener;
}

namespace Trelin {

namespace Services {
class MachineStatus;
}

class DialogManager;
class Navigation;
class PageGroup;
class PreloadImage;
class ShellPreviews;

class Application : public IConfigurable, public IScriptGlobal, public ShellHost {
public:
    enum UIMode { Normal = 0, NoFrameworkUI = 1, Fullscreen = 2 };

    // The Application that exists, else null; never makes one. Kept for the
    // interface scripts name; the shell's own code is handed its application.
    static Application *Instance() noexcept;

    // Throws std::logic_error while another Application exists.
    Application();
    ~Application() override;
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // Loads the configuration, starts the stage on the window and the start movie.
    // Throws std::runtime_error naming what failed; a start movie whose stamp does
    // not check throws too, before any movie exists.
    void Launch();
    bool CreateMovie(const lodrin::URL &url, bool noScenes, boost::intrusive_ptr<tavra::Movie> &movie) override;
    // True while the movie wants more frames.
    bool RenderFrame(bool force);
    // The main window was made hidden: it is shown with this command once the
    // first page has come in and been drawn (or the movie has nothing more to
    // draw without one), so that the page is the first picture anybody sees.
    // Frames are drawn meanwhile, as if the window were visible.
    void ShowOnFirstPage(int showCommand);
    bool IsWaitingForFirstPage() const noexcept { return m_firstPageShowCommand >= 0; }
    // Types 1 down, 2 up; true when the root movie handled the key.
    bool SendKey(int type, unsigned int key, bool flag);
    // The same for a key that typed that character (the key record's Char).
    bool SendKey(int type, unsigned int key, bool flag, std::u16string_view typed);
    bool ProcessKey(int type, unsigned int key, bool flag);

    void AllowInputProcessing(bool allow) override;
    bool IsInputAllowed() const noexcept { return m_inputAllowed; }
    // Whether a pointer message at (x, y) goes to the page. A press made (`made`,
    // on the window queues' millisecond clock; now when not known) before the
    // page that takes input now was drawn was aimed at what stood there before,
    // and goes nowhere; so does the second tap of a double tap whose first changed
    // the page. A release goes only to the page its press went to. Moves go while
    // input is allowed.
    bool TakesPointer(std::uint32_t message, std::optional<std::uint32_t> made, int x, int y);
    // A press this soon after another and this near it is the second tap of a
    // double tap: the desktop's double-click time, and where the first tap was
    // within a tap's wobble (a tap aimed anew at the next page lands elsewhere).
    static constexpr std::uint32_t kDoubleTapMs = 500;
    static constexpr int kDoubleTapRadius = 8;
    // Other input (a key, a softkey) comes between: the next press is a tap of its own.
    void ForgetLastPress() noexcept { m_lastPress.known = false; }

    void SetVisible(bool visible);
    bool GetVisibility() const;
    void SetVisibility(bool visible);
    bool GetTopMost() const noexcept { return m_topMost; }
    void SetTopMost(bool on);
    int GetOrientation();
    void SetViewportSize();
    void NotifyDisplayDriver(bool entering3D);
    bool GetDisplay3DState() const noexcept { return m_display3D; }

    void SetTracing(bool on);
    bool GetTracing() const noexcept { return m_tracing; }
    // A path that does not begin with a backslash is taken below the root folder.
    // Only paths inside the log folder "\QxvLog" are taken; others are refused
    // with std::runtime_error.
    void SetTraceFile(const Bstrlib::BString &path);
    // "address:port"; only loopback addresses are taken, others are refused with
    // std::runtime_error.
    void SetTraceSocket(const Bstrlib::BString &addressAndPort);
    boost::intrusive_ptr<Log::IScopedLog> GetScopedLog(const Bstrlib::BString &category);
    Log::LogManager &GetLogManager() noexcept { return m_logManager; }

    // Softkeys: index 0 left, 1 right.
    void SetSoftkey(int index, const Softkey &binding);
    void SetLeftSoftkey(const Softkey &binding) { SetSoftkey(0, binding); }
    void SetRightSoftkey(const Softkey &binding);
    const Softkey &GetSoftkey(int index) const { return index == 0 ? m_leftSoftkey : m_rightSoftkey; }
    void SaveSoftkeyState() override;
    void RestoreSoftkeySate() override;
    void ClearSavedSoftkeyState() override;
    void ClearSoftkeys() override;
    void InvokeSoftkey(int index);
    std::size_t GetSoftkeyStackDepth(int index) const
    {
        return index == 0 ? m_leftSoftkeyStack.size() : m_rightSoftkeyStack.size();
    }

    Bstrlib::BString GetLocalizedString(const Bstrlib::BString &text) override;

    // Input slots of the gesture and navigation services.
    void OnUpKeyEvent(out_param<bool> handled);
    void OnDownKeyEvent(out_param<bool> handled);
    void OnLeftKeyEvent(out_param<bool> handled);
    void OnRightKeyEvent(out_param<bool> handled);
    void OnNavButtonDown(unsigned int key, out_param<bool> handled);
    void OnNavButtonUp(unsigned int key, out_param<bool> handled);
    void OnSwipeComplete(unsigned int code, int x, int y);
    void ResetGestureModes(int direction);

    // A cell-broadcast text from the radio (any thread): size bytes of UTF-16.
    void OnCellBroadcast(std::uint32_t code, const void *data, std::uint32_t size);
    Bstrlib::BString GetBroadcastMessage() const { return m_broadcastText; }

    // Configuration.
    void Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child) override;
    void Accept(ConfigurationDeserializer &deserializer) override;

    // Script-global face: "_application".
    lodrin::SwigScriptObject CreateScriptObject() override;
    // Slot of a movie's script-state signal: the state gets "_application" (this).
    void PublishScriptGlobal(lua_State *state);
    Bstrlib::BString GetGlobalName() override { return m_globalName; }

    // ShellHost.
    int GetPersistentIntSetting(const Bstrlib::BString &name) override;
    lodrin::event<void()> *GetPersistentSettingChangedEvent(const Bstrlib::BString &name) override;
    Bstrlib::BString GenerateStoreKey() override;
    void SetMemorySetting(const Bstrlib::BString &name, const std::vector<std::uint8_t> &bytes) override;
    bool GetMemorySetting(const Bstrlib::BString &name, std::vector<std::uint8_t> &bytes) override;
    void RequestScriptHeapCompaction() override { m_compactionPending = true; }
    void PostRenderRequest(std::uintptr_t wParam) override;
    Navigation *GetNavigation() override { return m_navigation.get(); }
    DialogManager *GetDialogManager() override { return m_dialogManager.get(); }

    Services::Store *GetStore() noexcept { return m_store.get(); }
    // The one watching machine status of the process (it keeps the sound profile
    // in step with the platform), shared by the shell's services.
    Services::MachineStatus *GetMachineStatus() const noexcept { return m_machineStatus.get(); }
    Services::Navigator::Navigator *GetNavigator() noexcept { return &m_navigator; }
    Services::GlideX::GlideX *GetGlideX() noexcept { return &m_glideX; }
    tavra::Movie *GetMovie() const noexcept { return m_movie.get(); }
    tavra::GLESStage *GetStage() noexcept { return &m_stage; }
    tavra::RenderContext *GetRenderContext() noexcept { return &m_renderContext; }
    CThreadDispatcher *GetDispatcher() noexcept { return &m_dispatcher; }
    const lodrin::URL &GetStartMovie() const noexcept { return m_startMovie; }
    const std::vector<std::unique_ptr<PreloadImage>> &GetPreloadImages() const noexcept { return m_preloadImages; }

    platform::window::HWND GetHWND() const noexcept { return m_window; }
    void SetHWND(platform::window::HWND window);

    // How long frames must have stopped before the page settles at rest.
    static constexpr std::uint32_t kRestPauseMs = 250;
    // How many times the page settled at rest (caches emptied, heap trimmed).
    int GetRestCount() const noexcept { return m_restCount; }

    int GetUIMode() const noexcept { return m_uiMode; }
    void SetUIMode(int mode) noexcept { m_uiMode = mode; }
    const Bstrlib::BString &GetRootFolder() const noexcept { return m_rootFolder; }
    void SetRootFolder(const Bstrlib::BString &folder) { m_rootFolder = folder; }
    bool GetCloseRequested() const noexcept { return m_closeRequested; }
    void SetCloseRequested(bool close) noexcept { m_closeRequested = close; }

    // Whether the persistent setting "EnableLandscape" is "true".
    bool IsLandscapeEnabled();

    lodrin::event<void()> OnVisibilityChanged;
    lodrin::event<void()> OnOrientationChanged;
    // A softkey's label changed (index 0 left, 1 right): the window shows it.
    lodrin::event<void(int, Bstrlib::BString)> OnSoftkeyChanged;
    lodrin::event<void()> OnBroadcastMessageChanged;

    static void *s_pvSwigType;

private:
    // Once the frames stop (or the window is hidden): the stage hands back what the
    // driver keeps of the last frame, and the heap is compacted.
    void SettleAtRest();
    // Frames that stop settle once no frame has come for kRestPauseMs: a finger's
    // drag draws a frame for each move and none in between, and settling after
    // each such frame had the next fill the caches it emptied again.
    void SettleAfterPause();
    static void OnRestTimer(platform::window::HWND window, std::uint32_t message, std::uintptr_t timer,
                            std::uint32_t time);
    void AttachComponentReferences(PageGroup &group);
    void StartCellBroadcast();
    void WarmUpContactStore();
    void OnEngineTrace(const char16_t *text);
    // Swaps a trace listener, keeping the log manager's list in step.
    void ReplaceListener(std::unique_ptr<Log::ILogListener> &slot, std::unique_ptr<Log::ILogListener> listener);
    bool SendKeyPair(unsigned int key);

    Bstrlib::BString m_globalName;
    boost::intrusive_ptr<Services::Store> m_store;
    int m_uiMode = Normal;
    Bstrlib::BString m_rootFolder;
    CThreadDispatcher m_dispatcher;
    tavra::GLESStage m_stage;
    boost::intrusive_ptr<tavra::Movie> m_movie;
    tavra::RenderContext m_renderContext;
    Log::LogManager m_logManager;
    boost::intrusive_ptr<Log::IScopedLog> m_log;
    std::unique_ptr<Log::ILogListener> m_debugListener;
    // Goes before the logs it may still write to.
    boost::shared_ptr<Services::MachineStatus> m_machineStatus;
    // The process-wide services made while this application lives; they end with it,
    // while its dispatcher they post to is still registered.
    std::unique_ptr<Services::ServiceRegistry> m_services;
    std::unique_ptr<Navigation> m_navigation;
    std::unique_ptr<DialogManager> m_dialogManager;
    // The page source's previews are movies of this shell.
    std::unique_ptr<ShellPreviews> m_previews;
    lodrin::URL m_startMovie;
    Softkey m_leftSoftkey;
    Softkey m_rightSoftkey;
    std::vector<Softkey> m_leftSoftkeyStack;
    std::vector<Softkey> m_rightSoftkeyStack;
    bool m_tracing = false;
    std::unique_ptr<Log::ILogListener> m_traceFileListener;
    std::unique_ptr<Log::ILogListener> m_traceSocketListener;
    Services::Navigator::Navigator m_navigator;
    Services::GlideX::GlideX m_glideX;
    bool m_closeRequested = false;
    bool m_visible = false;
    bool m_inputAllowed = true;
    // Counts each time input is taken away or given back: a press and its
    // release meet on one page only when the count is the same for both.
    std::uint64_t m_inputTurn = 0;
    // Input was given back and no frame has drawn the page since.
    bool m_inputAwaitsFrame = false;
    // When the page that takes input was first drawn (the window queues' clock):
    // presses made before went to no page.
    std::uint32_t m_inputShownAt = 0;
    bool m_pressTaken = false;
    std::uint64_t m_pressTurn = 0;
    // The last press: when and where it was made, on which turn, and whether it
    // went to the page.
    struct LastPress {
        bool known = false;
        std::uint32_t time = 0;
        int x = 0, y = 0;
        std::uint64_t turn = 0;
        bool taken = false;
    } m_lastPress;
    bool m_compactionPending = false;
    // The stage's frame count at the last compaction or trim of the heap.
    std::uint64_t m_framesAtTrim = 0;
    // The last frame asked for another: the frames go on.
    bool m_framesGoOn = false;
    int m_restCount = 0;
    bool m_display3D = false;
    bool m_topMost = false;
    int m_firstPageShowCommand = -1; // -1: not waiting
    bool m_firstPageIn = false;
    Bstrlib::BString m_broadcastText;
    std::uint32_t m_broadcastDispatchId = 0;
    std::vector<std::unique_ptr<PreloadImage>> m_preloadImages;
    platform::window::HWND m_window = nullptr;
};

} // namespace Trelin
