#include "shell/ScriptLiveness.h"

#include "foundation/SwigRuntime.h"
#include "shell/DialogRequest.h"

#include <new>
#include <unordered_set>

namespace Trelin {

struct ScriptLiveness::Token {
    int references;
    bool alive;
};

namespace {

// Objects with a liveness record, for values pushed without a token.
std::unordered_set<const void *> &LiveObjects()
{
    static std::unordered_set<const void *> objects;
    return objects;
}

} // namespace

ScriptLiveness::ScriptLiveness(void *object) : m_token(new Token{1, true}), m_object(object)
{
    LiveObjects().insert(object);
}

ScriptLiveness::~ScriptLiveness()
{
    LiveObjects().erase(m_object);
    m_token->alive = false;
    Release(m_token);
}

void ScriptLiveness::Release(void *token)
{
    auto *t = static_cast<Token *>(token);
    if (--t->references == 0)
        delete t;
}

void ScriptLiveness::Push(lua_State *L, void *type) const
{
    if (!type) {
        lua_pushnil(L);
        return;
    }
    // Owned only so that collecting the value drops its share of the token: the
    // release callback replaces the class destructor, the object is never deleted.
    ++m_token->references;
    if (!lodrin::swig::PushReleased(L, m_object, static_cast<lodrin::swig::TypeInfo *>(type), &Release, m_token))
        Release(m_token);
}

bool ScriptLiveness::IsLive(lua_State *L, int idx, const void *type)
{
    const lodrin::swig::Value *v = lodrin::swig::ToValue(L, idx);
    if (!v || !type || v->type != type)
        return true;
    if (v->release == &Release)
        return static_cast<const Token *>(v->releaseData)->alive;
    return LiveObjects().count(v->object) != 0;
}

void PushDialogRequest(lua_State *L, DialogRequest *request)
{
    if (!request) {
        lua_pushnil(L);
        return;
    }
    request->GetLiveness().Push(L, DialogRequest::s_pvSwigType);
}

} // namespace Trelin
