#include "tavra/include/ScriptProperty.h"

#include "foundation/LuaStateRecord.h"
#include "foundation/ProtectedCall.h"
#include "platform/script/Script.h"
#include "platform/text/Utf.h"
#include "tavra/include/Debug.h"
#include "tavra/include/LuaBind.h"
#include "tavra/include/NameHash.h"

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
    self.SetGlobal(L, u"this");

    int status;
    if (m_chunk.GetSize() != 0) {
        status = platform::script::LoadBuffer(L, m_chunk.GetData(), m_chunk.GetSize(), "tavraScript");
    } else {
        // A string chunk: the source names itself, as loadstring does.
        const std::string source = platform::text::ToUtf8(m_value.view());
        status = luaL_loadbuffer(L, source.data(), source.size(), source.c_str());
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
