#pragma once
// The engine's player: the host binds it to a window, loads a document into it
// and drives it. It owns what the document produced (scenes, properties, the
// platform), its input objects and, when asked to, its own request dispatcher.
// It never runs by itself: it asks the host for frames with window message 1933
// and the host calls UpdateAndRender while that answers true.
#include "foundation/BString.h"
#include "foundation/Event.h"
#include "foundation/Fixed.h"
#include "foundation/RefCounted.h"
#include "platform/window/WindowTypes.h"
#include "tavra/include/ElapsedTimer.h"
#include "tavra/include/InputTypes.h"
#include "tavra/include/Keyboard.h"
#include "tavra/include/LibraryManager.h"
#include "tavra/include/List.h"
#include "tavra/include/Locale.h"
#include "tavra/include/Mouse.h"
#include "tavra/include/PropertyList.h"
#include "tavra/include/Selection.h"
#include "tavra/include/SizeProperty.h"
#include "tavra/include/StringProperty.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/UpdateContext.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <lua.hpp>

class CThreadDispatcher;

extern template class TAVRA_API lodrin::event<void(lua_State *)>;

namespace tavra {

class Library;
class Node;
class Platform;
class RenderContext;
class Scene;
class Stage;

// The values are the platform's mouse message numbers, so a host can pass the
// message through; any other message number is a valid value that means nothing.
struct MouseEvent {
    enum Value : int { Move = 512, Down = 513, Up = 514 };
};

class TAVRA_API Movie : public RefCounted {
public:
    // The render request posted to the host window (lParam: the movie).
    static constexpr platform::window::UINT kRenderRequestMessage = 1933;
    // Scenes a document may hold: each has its own script state, so a document
    // with thousands of them would take gigabytes before its first frame.
    static constexpr int kMaxScenes = 256;
    // 1/30 s in 16.16 seconds, rounded down.
    static constexpr int32_t kUpdateIntervalRaw = 2184;

    Movie();
    Movie(const Movie &) = delete;
    Movie &operator=(const Movie &) = delete;
    ~Movie() override;

    // Fired (by the clips, never by the movie) with every script state that a clip
    // of this movie creates, once the engine's own globals are in.
    lodrin::event<void(lua_State *)> OnConnectExternalLuaBindings;

    // The movie makes its own dispatcher on first GetDispatcher and runs it.
    bool Initialize(platform::window::HWND window);
    // The host's dispatcher: neither run nor deleted by the movie.
    bool Initialize(platform::window::HWND window, CThreadDispatcher *dispatcher);
    CThreadDispatcher *GetDispatcher();

    // The reader is chosen by the text in the path after its first unit: ".tavra"
    // binary, else ".tvx" XML. The locale loads the movie's language file for the
    // code. With noScenes only the locale, the properties and the platform are loaded.
    bool Load(const char16_t *path, const char16_t *localeCode, bool noScenes = false);

    // One pass of the fixed-step loop; true while the host should call again.
    // A pass that is not due waits until the next update is due, in one wait.
    // Without a stage the pass updates and draws nothing.
    bool UpdateAndRender(Stage *stage, RenderContext *context);
    // How a pass that is not due waits (milliseconds until the next update). By
    // default it sleeps; a host that must also hear of input meanwhile waits on
    // its queue and returns as soon as something arrives (the pass then
    // returns true without an update). An empty one restores the sleep.
    using IdleWait = std::function<void(uint32_t milliseconds)>;
    void SetIdleWait(IdleWait wait);
    void Render(Stage *stage, RenderContext *context);
    // The next pass updates and renders at once, whatever the elapsed time.
    void UpdateReset();
    // Asks the host for a frame unless an update is already pending.
    void RequestUpdate();
    // After a script call: a frame is asked for only when the call had an effect
    // (a binding that may change engine state was called, or it failed) or, outside
    // an update pass, some property changed since the movie last drew or asked for
    // a frame. A call that only looked (a timer's check that finds nothing moved)
    // draws nothing.
    void RequestUpdateAfterScript(bool effect);

    // The node added last is offered input first.
    void AddMouseListener(Node *node);
    void AddSwipeListener(Node *node);
    void RemoveMouseListener(Node *node);
    void RemoveSwipeListener(Node *node);

    bool ProcessMouseEvent(MouseEvent::Value event, int x, int y);
    bool ProcessSwipeCompleteEvent(unsigned int key, int x, int y);
    bool ProcessKeyEvent(KeyboardEvent::Value event, unsigned int key, bool repeat);

    PropertyList *GetPropertyList() noexcept { return &m_properties; }
    Platform *GetPlatform() const noexcept { return m_platform; }
    const List<Scene *> *GetScenes() const noexcept { return &m_scenes; }
    Scene *GetActiveScene() const noexcept { return m_activeScene; }
    int GetMouseX() const noexcept { return m_mouseX; }
    int GetMouseY() const noexcept { return m_mouseY; }
    Bstrlib::BString GetPath() const { return m_path; }
    Locale *GetLocale() noexcept { return &m_locale; }
    Mouse *GetMouse() noexcept { return &m_mouse; }
    Keyboard *GetKeyboard() noexcept { return &m_keyboard; }
    Selection *GetSelection() noexcept { return &m_selection; }
    LibraryManager *GetLibraryManager() const noexcept { return m_libraryManager.get(); }
    // The movie's own library; null when none was loaded.
    Library *GetLibrary();
    platform::window::HWND GetWindow() const noexcept { return m_window; }
    const SizeProperty &GetDimensions() const noexcept { return m_dimensions; }
    const StringProperty &GetPlatformName() const noexcept { return m_platformName; }

    const std::vector<Node *> &GetMouseListeners() const noexcept { return m_mouseListeners; }
    const std::vector<Node *> &GetSwipeListeners() const noexcept { return m_swipeListeners; }
    // The pending-update flag: set by RequestUpdate and by whatever needs another
    // frame during an update; cleared when an update runs.
    bool IsUpdatePending() const noexcept { return m_updateContext.UpdateRequested; }
    bool IsInUpdate() const noexcept { return m_inUpdate; }

    static void *s_pvSwigType;

protected:
    // Owned.
    Platform *m_platform = nullptr;
    // The last position of mouse, swipe or button input, also kept by the mouse.
    int m_mouseX = 0;
    int m_mouseY = 0;

private:
    // A walk over a listener list that input handlers may change while it runs
    // (a handler that detaches a node removes it from the lists).
    struct ListenerWalk {
        std::vector<Node *> *list;
        std::size_t next;
        ListenerWalk *outer;
    };
    // Calls visit(node) for each listener in order until it answers true.
    template <class Visit>
    bool WalkListeners(std::vector<Node *> &list, Visit visit);
    void InsertListener(std::vector<Node *> &list, Node *node);
    void RemoveListener(std::vector<Node *> &list, Node *node);

    // The dispatcher's wake signal; runs on the posting thread.
    void HandleDispatcherRequest();
    void StoreMousePosition(int x, int y);
    bool CreatePlatform();

    SizeProperty m_dimensions;
    List<Scene *> m_scenes{List<Scene *>::kDefaultGrowBy, true};
    Scene *m_activeScene = nullptr;
    // Rebuilt by every update; front first.
    std::vector<Node *> m_mouseListeners;
    std::vector<Node *> m_swipeListeners;
    UpdateContext m_updateContext;
    platform::window::HWND m_window = nullptr;
    PropertyList m_properties;
    StringProperty m_platformName;
    Bstrlib::BString m_path;
    Locale m_locale;
    Mouse m_mouse;
    Keyboard m_keyboard;
    Selection m_selection;
    ElapsedTimer m_clock;
    lodrin::fixed m_accumulator;
    lodrin::fixed m_updateInterval = lodrin::fixed::FromRaw(kUpdateIntervalRaw);
    bool m_inUpdate = false;
    CThreadDispatcher *m_dispatcher = nullptr;
    // Runs m_dispatcher in UpdateAndRender.
    bool m_ownsDispatcher = false;
    // The dispatcher GetDispatcher made, whichever mode: nothing else would free it.
    std::unique_ptr<CThreadDispatcher> m_madeDispatcher;
    // Posts may come from any thread.
    std::atomic<int32_t> m_pendingRequests{0};
    ListenerWalk *m_walks = nullptr;
    bool m_forceUpdate = false;
    // Something asked for a frame since the last update (RequestUpdate, or a node
    // during it). Unlike the pending-update flag it is not set by a pass that
    // was not due.
    bool m_frameWanted = true;
    // PropertyBase::ChangeCount when the movie last drew or asked for a frame.
    uint32_t m_seenChanges = 0;
    IdleWait m_idleWait;
    boost::intrusive_ptr<LibraryManager> m_libraryManager;
};

} // namespace tavra
