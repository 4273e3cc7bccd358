#pragma once
// Navigation and dialog requests end while scripts may hold them: every value of
// them that this module hands out knows when its request has ended, and every
// wrapper that takes one checks before it touches the object.
#include "foundation/SwigBinding.h"
#include "shell/DialogRequest.h"
#include "shell/Request.h"
#include "shell/ScriptLiveness.h"

namespace lodrin::swig {

template <>
struct ValueConvert<Trelin::Request *> {
    static void Push(lua_State *L, Trelin::Request *request)
    {
        if (request)
            request->GetLiveness().Push(L, Trelin::Request::s_pvSwigType);
        else
            lua_pushnil(L);
    }
};

template <>
struct ValueConvert<Trelin::DialogRequest *> {
    static void Push(lua_State *L, Trelin::DialogRequest *request) { Trelin::PushDialogRequest(L, request); }
};

template <class C>
struct EndedText;
template <>
struct EndedText<Trelin::Request> {
    static constexpr const char *text = "Trelin::Request: the navigation request has ended";
};
template <>
struct EndedText<Trelin::DialogRequest> {
    static constexpr const char *text = "Trelin::DialogRequest: the dialog request has ended";
};

// Raises the class's "has ended" error when the value at idx is one of C's whose
// object is gone.
template <class C>
void CheckLive(lua_State *L, int idx)
{
    if (!Trelin::ScriptLiveness::IsLive(L, idx, Type<C>::descriptor)) {
        lua_pushstring(L, EndedText<C>::text);
        RaiseTop(L);
    }
}

// A wrapper F whose argument at Position is a C.
template <class C, lua_CFunction F, int Position = 1>
int LiveWrapper(lua_State *L)
{
    CheckLive<C>(L, Position);
    return F(L);
}

template <class C, lua_CFunction F, int Position = 1>
inline constexpr lua_CFunction Live = &LiveWrapper<C, F, Position>;

} // namespace lodrin::swig
