#pragma once
// Script values of shell objects that end while scripts may still hold them (a
// navigation request, a dialog request). Every value pushed through Push shares
// a small token with the object; the object clears it when it goes, so a value a
// script kept raises a script error instead of reaching freed memory.
#include "foundation/EventArgument.h"

#include <lua.hpp>

namespace Trelin {

class DialogRequest;

class ScriptLiveness {
public:
    explicit ScriptLiveness(void *object);
    ~ScriptLiveness();
    ScriptLiveness(const ScriptLiveness &) = delete;
    ScriptLiveness &operator=(const ScriptLiveness &) = delete;

    // A value of the object (type: its class's script type descriptor) that the
    // script does not own; nil for a null type.
    void Push(lua_State *L, void *type) const;

    // Whether the value at idx, when it is a value of `type`, still refers to a
    // living object. Values of other types (and nil) answer true: their own
    // conversion decides. A value made elsewhere, without a token, is checked
    // against the objects alive now.
    static bool IsLive(lua_State *L, int idx, const void *type);

private:
    struct Token;
    static void Release(void *token);

    Token *m_token;
    void *m_object;
};

// The dialog request as its events hand it to script handlers.
void PushDialogRequest(lua_State *L, DialogRequest *request);

} // namespace Trelin

namespace lodrin {

// Handlers that keep the request get a value that knows when it has ended.
template <>
struct EventArgument<Trelin::DialogRequest *> {
    static void Push(const LuaStateRecord &record, Trelin::DialogRequest *request)
    {
        Trelin::PushDialogRequest(record.state, request);
    }
};

} // namespace lodrin
