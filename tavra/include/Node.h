#pragma once
// The base of everything that occupies space in a scene. On top of the focus-
// capable asset a node adds a 3-D transform built from animatable properties, an
// opacity multiplied down the tree, ordered child nodes, per-frame membership of
// its clip's display list, pointer and key input events and named focus
// neighbours. A node draws nothing itself: subclasses supply Render and GetBounds.
#include "foundation/Event.h"
#include "foundation/Fixed.h"
#include "foundation/OutParam.h"
#include "foundation/SwigScriptObject.h"
#include "tavra/include/BoolProperty.h"
#include "tavra/include/FixedProperty.h"
#include "tavra/include/InputTypes.h"
#include "tavra/include/Key.h"
#include "tavra/include/LazyEvent.h"
#include "tavra/include/Matrix4.h"
#include "tavra/include/Point.h"
#include "tavra/include/RectF.h"
#include "tavra/include/SceneGraphObject.h"
#include "tavra/include/StringProperty.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/Vector3.h"
#include "tavra/include/Vector3Property.h"

#include <memory>
#include <vector>

extern template class TAVRA_API lodrin::event<void(lodrin::SwigScriptObject, out_param<bool>)>;
extern template class TAVRA_API lodrin::event<void(lodrin::SwigScriptObject, const tavra::Key &, out_param<bool>)>;

namespace tavra {

struct DrawnQuad;

class Camera;
class RenderContext;

class TAVRA_API Node : public SceneGraphObject {
public:
    // Handlers get the node's script object and the handled flag, which they set
    // to claim the input.
    using PressEvent = LazyEvent<void(lodrin::SwigScriptObject, out_param<bool>)>;
    using KeyEvent = LazyEvent<void(lodrin::SwigScriptObject, const Key &, out_param<bool>)>;

    Node();
    // A blank node: every member default-constructed (vectors and opacity 0,
    // identity matrices, no children); nothing copied, nothing registered.
    Node(const Node &other);
    Node &operator=(const Node &) = delete;
    // Unloads when loaded, then deletes the child nodes.
    ~Node() override;

    // Drawing; empty here.
    virtual void Render(RenderContext *context);
    // True for a node drawn as one plain quad whose whole drawing state and bounds
    // `quad` then holds (see DrawOrder): such nodes whose bounds do not meet may be
    // drawn in either order. False (here) keeps the node's place in its list.
    virtual bool GetDrawnQuad(DrawnQuad &quad);
    // The corners in local space: origin, origin + height edge, origin + width
    // edge, opposite corner.
    virtual void GetBounds(Vector3 corners[4]);
    // {x, y, width, height} in local space; the height is negative (downwards).
    virtual void GetBounds(RectF &bounds);

    // Pointer and key input (NodeInput.cpp).
    // Any pointer event has a handler (key events do not count).
    virtual bool HandlesMouse();
    // onReleaseOutside or onMouseUp has a handler.
    virtual bool HandlesSwipe();
    // True when a handler set the handled flag.
    virtual bool ProcessMouseButton(MouseButtonEvent::Value event, MouseButton::Value button, const Point &point);
    virtual void ProcessMouseMove(MouseButton::Value button, const Point &point);
    virtual bool ProcessSwipeComplete(const Key &key, const Point &point);
    // What a finger's tap ends with, for a key that stands for one (the focused
    // node's Return): onRelease fires; true when a handler set the handled flag.
    bool Tap();

    // The same on every child node, in order (clips below start, stop or jump).
    virtual void PlayAll();
    virtual void StopAll();
    virtual void SetFrameAll(int frame);

    // Between the key events and focus movement; false here.
    virtual bool ProcessKeyPreFocus(KeyboardEvent::Value event, Key &key);
    // Rebuilds the local transform when the transform is dirty.
    virtual void CalculateTransform();

    void Update(UpdateContext &context) override;
    // Walks the child lists, but not the list objects of a leaf that holds
    // nothing in its two (most nodes of a scene).
    void UpdateChildren(UpdateContext &context) override;
    // Key events, then ProcessKeyPreFocus, then the arrow keys move the focus;
    // what is left goes up the tree (NodeInput.cpp).
    bool ProcessKey(KeyboardEvent::Value event, Key &key) override;
    // "Focusable", visible up to the root, and not being detached.
    bool AcceptsFocus() override;
    // The scene graph object named by the matching focus-name property.
    SceneGraphObject *GetLeftFocus() override;
    SceneGraphObject *GetRightFocus() override;
    SceneGraphObject *GetUpFocus() override;
    SceneGraphObject *GetDownFocus() override;

    const Matrix4 &GetWorldTransform() const noexcept { return m_worldTransform; }
    const Matrix4 &GetLocalTransform() const noexcept { return m_localTransform; }
    // 100.0 until the first update; then the effective opacity as a fraction.
    lodrin::fixed GetRenderOpacity() const noexcept { return m_renderOpacity; }
    const std::vector<Node *> &GetChildren() const noexcept { return m_children; }
    bool IsTransformDirty() const noexcept { return m_transformDirty; }
    // The camera under which the node was last updated; null under none.
    Camera *GetCamera() const noexcept { return m_camera; }

    // Reorder a child: drawn last (on top) or first. False for null or a stranger.
    bool MoveAssetToEnd(Node *child);
    bool MoveAssetToBeginning(Node *child);
    // The children's script objects, in order.
    std::vector<lodrin::SwigScriptObject> GetLuaNodes();

    bool GetFocusable() const;
    void SetFocusable(bool focusable);
    Bstrlib::BString GetFocusUpName() const;
    void SetFocusUpName(const Bstrlib::BString &name);
    Bstrlib::BString GetFocusDownName() const;
    void SetFocusDownName(const Bstrlib::BString &name);
    Bstrlib::BString GetFocusLeftName() const;
    void SetFocusLeftName(const Bstrlib::BString &name);
    Bstrlib::BString GetFocusRightName() const;
    void SetFocusRightName(const Bstrlib::BString &name);

    Vector3Property &GetPosition() noexcept { return m_position; }
    Vector3Property &GetRotation();
    Vector3Property &GetScale() noexcept { return m_scale; }
    Vector3Property &GetCenter();
    FixedProperty &GetOpacity() noexcept { return m_opacity; }
    BoolProperty &GetPositionCentering();

    lodrin::detail::ILuaEvent &GetOnPress() noexcept { return onPress; }
    lodrin::detail::ILuaEvent &GetOnRelease() noexcept { return onRelease; }
    lodrin::detail::ILuaEvent &GetOnReleaseOutside() noexcept { return onReleaseOutside; }
    lodrin::detail::ILuaEvent &GetOnRollOver() noexcept { return onRollOver; }
    lodrin::detail::ILuaEvent &GetOnRollOut() noexcept { return onRollOut; }
    lodrin::detail::ILuaEvent &GetOnKeyDown() noexcept { return onKeyDown; }
    lodrin::detail::ILuaEvent &GetOnKeyUp() noexcept { return onKeyUp; }
    lodrin::detail::ILuaEvent &GetOnMouseDown() noexcept { return onMouseDown; }
    lodrin::detail::ILuaEvent &GetOnMouseMove() noexcept { return onMouseMove; }
    lodrin::detail::ILuaEvent &GetOnMouseUp() noexcept { return onMouseUp; }

    static void *s_pvSwigType;

private:
    // What an update pass reads or writes of every node comes first ("Opacity"
    // leads: only its value is read), then the input events it asks about, so
    // that a still scene touches few lines per node.
    FixedProperty m_opacity{lodrin::fixed::FromInt(100)};
    Camera *m_camera = nullptr;
    std::vector<Node *> m_children;
    lodrin::fixed m_renderOpacity = lodrin::fixed::FromInt(100);
    bool m_transformDirty = true;
    bool m_extrasRegistered = false;

protected:
    // Input state (NodeInput.cpp).
    bool m_pressed = false;
    bool m_rolledOver = false;

public:
    PressEvent onPress;
    PressEvent onRelease;
    PressEvent onReleaseOutside;
    ScriptEvent onRollOver;
    ScriptEvent onRollOut;
    KeyEvent onKeyDown;
    KeyEvent onKeyUp;
    ScriptEvent onMouseDown;
    ScriptEvent onMouseMove;
    ScriptEvent onMouseUp;

protected:
    void OnLoad() override;
    void OnUnload() override;
    // Leaves the movie's listener lists and the clip's display list, gives the
    // focus away, and unloads.
    bool InternalOnDetached() override;
    // Drops every input handler, then the name.
    void UnregisterScriptInstance() override;
    lodrin::SwigScriptObject CreateScriptObject() override;

    void MarkTransformDirty() noexcept { m_transformDirty = true; }
    // The node's maker of the properties it makes when first named (see
    // PropertyList::SetMaker): a subclass with a maker of its own passes on the
    // names it does not know.
    static PropertyBase *MakeExtra(void *node, uint32_t hash);
    // What a node holds besides its children, updated inside its transform before
    // its onUpdate fires, so handlers see it current. Nothing for a plain node.
    virtual void UpdateContent(UpdateContext &context);

private:
    // A property the node follows while loaded: a change marks the transform
    // dirty, with no handler of the node in the property's event.
    template <class P>
    using TransformProperty = OwnerFollowedProperty<P, Node, &Node::MarkTransformDirty>;

    // "Rotation", "Center", "Position Centering", "Focusable" and the focus
    // names: few nodes set them, so they are made when first named (by a
    // document, a script or the code).
    template <class P>
    class ExtraTransformProperty final : public P {
    public:
        using P::P;
        using P::operator=;
        Node *follower = nullptr;

    protected:
        void OnNotify() override
        {
            if (follower)
                follower->MarkTransformDirty();
        }
    };
    struct Extras {
        ExtraTransformProperty<Vector3Property> rotation;
        ExtraTransformProperty<Vector3Property> center;
        ExtraTransformProperty<BoolProperty> positionCentering{false};
        BoolProperty focusable{false};
        StringProperty upFocusName;
        StringProperty downFocusName;
        StringProperty leftFocusName;
        StringProperty rightFocusName;

        void Follow(Node *node) noexcept
        {
            rotation.follower = node;
            center.follower = node;
            positionCentering.follower = node;
        }
    };
    Extras &EnsureExtras();
    // The focus name read by a neighbour query; empty without extras.
    const Bstrlib::BString &FocusName(StringProperty Extras::*name) const;

    void ConnectTransformProperties();
    void DisconnectTransformProperties();
    // The asset named by the property, when it is a scene graph object.
    SceneGraphObject *FindNamedFocus(StringProperty Extras::*name) const;

    TransformProperty<Vector3Property> m_position;
    TransformProperty<Vector3Property> m_scale{Vector3(lodrin::fixed::One(), lodrin::fixed::One(), lodrin::fixed::One())};
    std::unique_ptr<Extras> m_extras;
    Matrix4 m_localTransform;
    Matrix4 m_worldTransform;
};

} // namespace tavra
