#pragma once
// A timeline: owns node children, advances a frame counter while playing and
// drives every asset below it through their frame windows. Each scene is a clip,
// and so is the content of every component. A clip attached without a script
// state is independent: it makes its own state and name space. Every update
// rebuilds the display list, the ordered nodes that Render draws.
#include "foundation/SwigScriptObject.h"
#include "tavra/include/DisplayList.h"
#include "tavra/include/EnumProperty.h"
#include "tavra/include/SceneGraphObject.h"
#include "tavra/include/StringProperty.h"
#include "tavra/include/TavraExport.h"

#include <vector>

#include <lua.hpp>

namespace tavra {

class LUAObjectNamespace;
class Movie;
class Node;
class RenderContext;

class TAVRA_API MovieClip : public SceneGraphObject {
public:
    // "Initial Play State" values.
    enum PlayState { Stop_State = 0, Play_State = 1 };

    MovieClip();
    // Copying would leave two owners of the children.
    MovieClip(const MovieClip &) = delete;
    MovieClip &operator=(const MovieClip &) = delete;
    // Deletes the behaviours and nodes; closes an own script state.
    ~MovieClip() override;

    virtual void Play();
    virtual void Stop();
    // This clip and every clip below.
    virtual void PlayAll();
    virtual void StopAll();
    virtual void SetFrameAll(int frame);
    // Draws the visible display-list entries in order.
    virtual void Render(RenderContext *context);
    // Asks the clip's movie for a frame.
    virtual void RequestUpdate();

    bool OnChildAttached(Asset *child) override;
    // Counts the total frames once, when every loaded child is in.
    bool LoadChildren(IDeserializerNode::Ptr &node, Movie *movie) override;
    bool OnChildDetached(Asset *child) override;
    bool OnAttached(ObjectContext context) override;
    bool OnDetached() override;
    void Update(UpdateContext &context) override;

    // Focus goes to the focus child, which the clip remembers.
    bool AcceptsFocus() override;
    bool AcceptFocus(FocusMovedDirection::Value direction) override;
    void NotifyChildHasFocus(SceneGraphObject *child, SceneGraphObject *focused) override;
    bool NotifyChildOrphaningFocus(SceneGraphObject *child, SceneGraphObject *focused) override;

    int GetCurrentFrame() const noexcept { return m_currentFrame; }
    // Stores the frame without any other effect.
    void SetCurrentFrame(int frame) noexcept { m_currentFrame = frame; }
    bool GetPlaying() const noexcept { return m_playing; }
    // One past the last frame any node child is live in; 0 without node children.
    int GetTotalFrames() const noexcept { return m_totalFrames; }
    int GetMinTime() const noexcept { return m_minTime; }
    int GetMaxTime() const noexcept { return m_maxTime; }
    // The node children's script objects, in order.
    std::vector<lodrin::SwigScriptObject> GetLuaNodes();
    // Resolves "Default Focus" when no focus child is known yet.
    void EnsureFocusChild();
    SceneGraphObject *GetFocusChild() const noexcept { return m_focusChild; }
    // Every clip above the object stops remembering it: called as it leaves the
    // tree, so that no clip keeps a pointer to it.
    static void ForgetFocusChild(SceneGraphObject *object);

    DisplayList *GetDisplayList() noexcept { return &m_displayList; }
    const DisplayList *GetDisplayList() const noexcept { return &m_displayList; }
    // The clip's own state; null unless the clip is independent. A state put off
    // at attach is made here, on first need.
    lua_State *GetLuaState() const;
    // Whether that state exists yet, without making it.
    bool HasLuaState() const noexcept { return m_state != nullptr; }
    const std::vector<Node *> &GetNodes() const noexcept { return m_nodes; }

    Bstrlib::BString GetDefaultFocus() const { return m_defaultFocus.Get(); }
    void SetDefaultFocus(const Bstrlib::BString &name) { m_defaultFocus = name; }
    int GetInitialPlayState() const { return m_initialPlayState.GetRef(); }
    void SetInitialPlayState(int state) { m_initialPlayState = state; }

    static const char16_t *GetType() noexcept { return u"MovieClip"; }

    // The movie's own library; null when it has none.
    Library *GetLibrary() override;

    static void *s_pvSwigType;

protected:
    // Fires the movie's OnConnectExternalLuaBindings with the context's state.
    virtual void ConnectExternalLuaBindings(ObjectContext &context);
    // Whether ConnectExternalLuaBindings would reach anyone: a state nobody is told
    // of can wait until a script or a caller needs it.
    virtual bool HasBindingsListeners(const ObjectContext &context) const;
    virtual void UpdateTotalFrames();

    void OnLoad() override;
    bool InternalOnDetached() override;
    lodrin::SwigScriptObject CreateScriptObject() override;

private:
    void CloseOwnState();
    // Creates and prepares the clip's own state; null when it cannot be created.
    lua_State *CreateOwnState(Movie *movie);
    lua_State *MakePendingState();

    StringProperty m_defaultFocus;
    EnumProperty m_initialPlayState{Play_State};
    std::vector<Node *> m_nodes;
    int m_currentFrame = 1;
    int m_minTime = 0;
    int m_maxTime = 0;
    bool m_playing = true;
    int m_totalFrames = 0;
    DisplayList m_displayList;
    lua_State *m_state = nullptr;
    // Independent, with the state still to make; the name space it made then
    // keeps its names for that state.
    bool m_statePending = false;
    bool m_loadingChildren = false;
    LUAObjectNamespace *m_waitingNames = nullptr;
    bool m_playStateSet = false;
    // The asset base keeps its loaded flag privately; the clip tracks its own.
    SceneGraphObject *m_focusChild = nullptr;
};

} // namespace tavra
