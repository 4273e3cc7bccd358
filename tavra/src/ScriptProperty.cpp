#include "tavra/include/ScriptProperty.h"

#include "foundation/LuaStateRecord.h"
#include "foundation/ProtectedCall.h"
#include "platform/script/Script.h"
#include "platform/text/Utf.h"
#include "tavra/include/Debug.h"
#include "tavra/include/LuaBind.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/SceneGraphObject.h"

#include <cstring>
#include <string>
#include <utility>

namespace tavra {

namespace {

// Puts the stack back when a memory failure leaves the call by exception.
class StackGuard {
public:
    explicit StackGuard(lua_State *L) noexcept : m_state(L), m_top(lua_gettop(L)) {}
    ~StackGuard()
    {
        if (m_armed)
            lua_settop(m_state, m_top);
    }
    StackGuard(const StackGuard &) = delete;
    StackGuard &operator=(const StackGuard &) = delete;
    void Release() noexcept { m_armed = false; }

private:
    lua_State *m_state;
    int m_top;
    bool m_armed = true;
};

// Scripts compiled in a state, by their text (a table in its registry): a clip's
// script runs each time the clip loads, and a list that reuses its rows loads a
// row's clip again for each entry it shows. A chunk of the main kind has no
// upvalues, so running it again is running it anew once its globals are the
// running state's. At most so many texts are kept; later ones are compiled each run.
char g_compiledKey;
char g_compiledCountKey;
constexpr lua_Integer kMostCompiled = 1024;

// Pushes the compiled text (compiled at its first run in the state), or the
// load error; returns the load status.
int PushCompiled(lua_State *L, const char *text, size_t size, bool precompiled, const char *name)
{
    lua_pushlightuserdata(L, &g_compiledKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_createtable(L, 0, 8);
        lua_pushlightuserdata(L, &g_compiledKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    const int cache = lua_gettop(L);
    lua_pushlstring(L, text, size);
    lua_pushvalue(L, -1);
    lua_rawget(L, cache);
    if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        lua_setfenv(L, -2);
        lua_replace(L, cache);
        lua_settop(L, cache);
        return 0;
    }
    lua_pop(L, 1);
    const int status =
        precompiled ? platform::script::LoadBuffer(L, text, size, name) : luaL_loadbuffer(L, text, size, name);
    if (status == 0) {
        lua_pushlightuserdata(L, &g_compiledCountKey);
        lua_rawget(L, cache);
        const lua_Integer count = lua_tointeger(L, -1);
        lua_pop(L, 1);
        if (count < kMostCompiled) {
            lua_pushvalue(L, cache + 1);
            lua_pushvalue(L, -2);
            lua_rawset(L, cache);
            lua_pushlightuserdata(L, &g_compiledCountKey);
            lua_pushinteger(L, count + 1);
            lua_rawset(L, cache);
        }
    }
    lua_replace(L, cache);
    lua_settop(L, cache);
    return status;
}

} // namespace

bool ScriptProperty::SetChunk(const void *data, uint32_t size)
{
    Binary chunk;
    if (size && (!data || !chunk.Resize(size)))
        return false;
    if (size)
        std::memcpy(chunk.GetData(), data, size);
    m_chunk = std::move(chunk);
    return true;
}

bool ScriptProperty::Load(IDeserializerNode &node)
{
    switch (node.GetKind()) {
    case IDeserializerNode::KindXml:
        return StringProperty::Load(node);
    case IDeserializerNode::KindBinary: {
        Binary chunk;
        if (!node.GetValue(NameHash(u"Value"), chunk))
            return false;
        m_chunk = std::move(chunk);
        NoteChange();
        OnValueChanged.invoke(m_value);
        return true;
    }
    default:
        return true;
    }
}

bool ScriptProperty::Run(lua_State *L, const lodrin::SwigScriptObject &self) const
{
    if (m_chunk.GetSize() == 0 && m_value.length() == 0)
        return true;
    if (!L)
        return false;
    StackGuard guard(L);
    // A reused row runs its script again at each load: it is the same value each time.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_pushliteral(L, "this");
    SceneGraphObject::PushScriptValue(L, self);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    int status;
    if (m_chunk.GetSize() != 0) {
        status =
            PushCompiled(L, reinterpret_cast<const char *>(m_chunk.GetData()), m_chunk.GetSize(), true, "tavraScript");
    } else {
        // A string chunk: the source names itself, as loadstring does. Converted
        // into a buffer kept for it, as a row's clip runs its script at each load;
        // nothing holds the buffer past the compilation.
        thread_local std::string source;
        source.clear();
        platform::text::AppendUtf8(source, m_value.view());
        status = PushCompiled(L, source.data(), source.size(), false, source.c_str());
    }
    if (status != 0) {
        Debug::Trace("Lua Compile Error: %s\n", lua_tostring(L, -1));
        lua_pop(L, 1);
        guard.Release();
        return false;
    }

    lodrin::LuaStateRecord record{L};
    if (const lodrin::LuaStateRecord *found = lodrin::GetLuaStateRecord(L)) {
        record = *found;
        record.state = L;
    }
    if (lodrin::ProtectedCall(record, 0, 0) != 0) {
        // Traces what the failed call left and pops it; a memory failure throws.
        LuaError(L);
        guard.Release();
        return false;
    }
    guard.Release();
    return true;
}

} // namespace tavra
