/*
 * Gives objects in the tree keyboard focus and a script identity. Keys and focus notices climb
 * from an object to its nearest ancestor of this type until one deals with them or the tree ends.
 * Taking focus goes through the movie's Selection, which calls back into AcceptFocus and
 * NotifyFocusLost. m_focusedBy lists the selections that point here, so that the destructor can
 * clear them.
 */
#include "tavra/include/SceneGraphObject.h"

#include "foundation/SwigRuntime.h"
#include "tavra/include/Movie.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Selection.h"

#include <vector>

namespace tavra {

void *SceneGraphObject::s_pvSwigType = nullptr;

SceneGraphObject::SceneGraphObject()
{
    AddTypeHash(LiteralHash(u"SceneGraphObject"));
}

SceneGraphObject::SceneGraphObject(const SceneGraphObject &other) : Asset(other) {}

// Each SetFocus(nullptr) takes that selection out of m_focusedBy, which is what ends the loop.
SceneGraphObject::~SceneGraphObject()
{
    // Gone without leaving the tree first: the selections forget it silently.
    while (m_focusedBy && !m_focusedBy->empty())
        m_focusedBy->back()->SetFocus(nullptr);
}

void SceneGraphObject::PushScriptValue(lua_State *L, const lodrin::SwigScriptObject &value)
{
    auto *type = static_cast<lodrin::swig::TypeInfo *>(value.type);
    void *object = nullptr;
    if (!value.object) {
        lua_pushnil(L);
    } else if (!value.owned && type &&
               lodrin::swig::CastObject(value.object, type, static_cast<lodrin::swig::TypeInfo *>(s_pvSwigType),
                                        &object)) {
        // The cast only serves to reach m_keptValue. The original pointer and type are pushed, so
        // scripts still see the derived type.
        static_cast<SceneGraphObject *>(object)->m_keptValue.Push(L, value.object, type);
    } else {
        value.Push(L);
    }
}

SceneGraphObject *SceneGraphObject::GetFocusAncestor() const
{
    // Parents of other types are stepped over; they do not end the search.
    for (Asset *asset = GetParent(); asset; asset = asset->GetParent()) {
        if (asset->TypeOf(u"SceneGraphObject"))
            return static_cast<SceneGraphObject *>(asset);
    }
    return nullptr;
}

bool SceneGraphObject::ProcessKey(KeyboardEvent::Value event, Key &key)
{
    SceneGraphObject *ancestor = GetFocusAncestor();
    return ancestor ? ancestor->ProcessKey(event, key) : false;
}

// Each level passes itself as the child, while focused stays the object that gained the focus.
void SceneGraphObject::NotifyChildHasFocus(SceneGraphObject *, SceneGraphObject *focused)
{
    if (SceneGraphObject *ancestor = GetFocusAncestor())
        ancestor->NotifyChildHasFocus(this, focused);
}

bool SceneGraphObject::NotifyChildOrphaningFocus(SceneGraphObject *, SceneGraphObject *focused)
{
    // The nearest ancestor that can take the focus ends the climb.
    if (Focus())
        return true;
    SceneGraphObject *ancestor = GetFocusAncestor();
    return ancestor ? ancestor->NotifyChildOrphaningFocus(this, focused) : false;
}

void SceneGraphObject::NotifyFocusLost()
{
    // Cleared before the event, so a handler already finds the flag down.
    m_hasFocus = false;
    onFocusOut.invoke(GetScriptObject());
}

bool SceneGraphObject::Focus(FocusMovedDirection::Value direction)
{
    Movie *movie = GetMovie();
    if (!GetMovieClip() || !movie)
        return false;
    Selection *selection = movie->GetSelection();
    return selection ? selection->Focus(this, direction) : false;
}

bool SceneGraphObject::Focus()
{
    return Focus(FocusMovedDirection::None);
}

bool SceneGraphObject::AcceptsFocus()
{
    // Refusing while detaching keeps the focus from returning to an object that is leaving the
    // tree.
    return !IsDetaching();
}

bool SceneGraphObject::AcceptFocus(FocusMovedDirection::Value)
{
    m_hasFocus = true;
    if (SceneGraphObject *ancestor = GetFocusAncestor())
        ancestor->NotifyChildHasFocus(this, this);
    onFocusIn.invoke(GetScriptObject());
    return true;
}

SceneGraphObject *SceneGraphObject::GetLeftFocus()
{
    return nullptr;
}

SceneGraphObject *SceneGraphObject::GetRightFocus()
{
    return nullptr;
}

SceneGraphObject *SceneGraphObject::GetUpFocus()
{
    return nullptr;
}

SceneGraphObject *SceneGraphObject::GetDownFocus()
{
    return nullptr;
}

// Follows one getter from object to object, passing those that refuse focus. If B refuses in A ->
// B -> C, B is noted in seen and C is returned. A chain that leads back to the start gives null,
// as seen begins with this object.
SceneGraphObject *SceneGraphObject::FindFocus(SceneGraphObject *(SceneGraphObject::*neighbour)())
{
    // A chain may loop without passing through this object (A -> B -> C -> B):
    // the walk ends at the first object it reaches twice.
    std::vector<const SceneGraphObject *> seen{this};
    for (SceneGraphObject *g = (this->*neighbour)(); g; g = (g->*neighbour)()) {
        for (const SceneGraphObject *s : seen) {
            if (s == g)
                return nullptr;
        }
        if (g->AcceptsFocus())
            return g;
        seen.push_back(g);
    }
    return nullptr;
}

SceneGraphObject *SceneGraphObject::FindFocusLeft()
{
    return FindFocus(&SceneGraphObject::GetLeftFocus);
}

SceneGraphObject *SceneGraphObject::FindFocusRight()
{
    return FindFocus(&SceneGraphObject::GetRightFocus);
}

SceneGraphObject *SceneGraphObject::FindFocusUp()
{
    return FindFocus(&SceneGraphObject::GetUpFocus);
}

SceneGraphObject *SceneGraphObject::FindFocusDown()
{
    return FindFocus(&SceneGraphObject::GetDownFocus);
}

bool SceneGraphObject::InternalOnDetached()
{
    Asset::InternalOnDetached();
    Movie *movie = GetMovie();
    Selection *selection = movie ? movie->GetSelection() : nullptr;
    if (selection && selection->GetFocus() == this) {
        SceneGraphObject *ancestor = GetFocusAncestor();
        const bool taken = ancestor && ancestor->NotifyChildOrphaningFocus(this, this);
        // Both tests are needed: Selection::Focus returns true for an ancestor that already has
        // its focus flag set, without moving the selection, which would then still point here.
        if (!taken || selection->GetFocus() == this)
            selection->Focus(nullptr, FocusMovedDirection::None);
    }
    m_hasFocus = false;
    return true;
}

lodrin::SwigScriptObject SceneGraphObject::CreateScriptObject()
{
    return {s_pvSwigType, this, 0};
}

} // namespace tavra
