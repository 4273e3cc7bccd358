// What a script may reach: files inside the device root and source text. Movies
// and their scripts come from outside, so nothing a script names may open a host
// file or hand the runtime a precompiled chunk, whose loader trusts its input.
#include "platform/script/Script.h"

#include "platform/fs/CePath.h"
#include "platform/fs/File.h"
#include "platform/text/Utf.h"

#include <string>
#include <vector>

namespace platform::script {

namespace {

constexpr char kBinaryRefused[] = "precompiled chunks are not accepted here";

bool StartsBinary(const char *text, size_t bytes)
{
    return bytes > 0 && text[0] == LUA_SIGNATURE[0];
}

int RefuseBinary(lua_State *L)
{
    lua_pushstring(L, kBinaryRefused);
    return LUA_ERRSYNTAX;
}

// The file at a device path as a chunk (0) or an error message (non-zero), on the stack.
int LoadDeviceFile(lua_State *L, const char *devicePath)
{
    std::string bytes;
    if (!fs::File::ReadAll(fs::HostPath(text::FromUtf8(devicePath)), bytes)) {
        lua_pushfstring(L, "cannot open %s", devicePath);
        return LUA_ERRFILE;
    }
    // Named by the device path: the host's own paths never reach a script.
    lua_pushfstring(L, "@%s", devicePath);
    const std::string chunkName = lua_tostring(L, -1);
    lua_pop(L, 1);
    return LoadSource(L, bytes.data(), bytes.size(), chunkName.c_str());
}

// Returns the chunk, or nil and the message, as the runtime's own loaders do.
int LoadResult(lua_State *L, int status)
{
    if (status == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int LoadFile(lua_State *L)
{
    const char *path = luaL_checkstring(L, 1);
    return LoadResult(L, LoadDeviceFile(L, path));
}

int DoFile(lua_State *L)
{
    const char *path = luaL_checkstring(L, 1);
    const int base = lua_gettop(L);
    if (LoadDeviceFile(L, path) != 0)
        return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - base;
}

int LoadString(lua_State *L)
{
    size_t bytes = 0;
    const char *source = luaL_checklstring(L, 1, &bytes);
    const char *chunkName = luaL_optstring(L, 2, source);
    if (StartsBinary(source, bytes))
        return LoadResult(L, RefuseBinary(L));
    return LoadResult(L, luaL_loadbuffer(L, source, bytes, chunkName));
}

// Hands over the pieces of load's function; the first decides what the chunk is.
const char *ReadPieces(lua_State *L, void *data, size_t *size)
{
    bool &first = *static_cast<bool *>(data);
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1))
        luaL_error(L, "reader function must return a string");
    lua_replace(L, 3);
    const char *piece = lua_tolstring(L, 3, size);
    if (first && *size > 0) {
        first = false;
        if (StartsBinary(piece, *size)) {
            lua_pushstring(L, kBinaryRefused);
            lua_error(L);
        }
    }
    return piece;
}

int Load(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char *chunkName = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 3); // slot 3 keeps the current piece alive
    bool first = true;
    return LoadResult(L, lua_load(L, &ReadPieces, &first, chunkName));
}

} // namespace

int LoadSource(lua_State *L, const void *data, size_t bytes, const char *chunkName)
{
    auto *p = static_cast<const unsigned char *>(data);
    if (bytes >= 2 && p[0] == 0xff && p[1] == 0xfe) {
        std::u16string wide((bytes - 2) / 2, u'\0');
        for (size_t i = 0; i < wide.size(); ++i)
            wide[i] = static_cast<char16_t>(p[2 + 2 * i] | (p[3 + 2 * i] << 8));
        const std::string source = text::ToUtf8(wide);
        if (StartsBinary(source.data(), source.size()))
            return RefuseBinary(L);
        return luaL_loadbuffer(L, source.data(), source.size(), chunkName);
    }
    if (bytes >= 3 && p[0] == 0xef && p[1] == 0xbb && p[2] == 0xbf) {
        p += 3;
        bytes -= 3;
    }
    const char *source = reinterpret_cast<const char *>(p);
    if (StartsBinary(source, bytes))
        return RefuseBinary(L);
    return luaL_loadbuffer(L, source, bytes, chunkName);
}

void ConfineToDevice(lua_State *L)
{
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        static const luaL_Reg replaced[] = {
            {"dofile", &DoFile}, {"loadfile", &LoadFile}, {"loadstring", &LoadString}, {"load", &Load}};
        for (const luaL_Reg &entry : replaced) {
            lua_pushcfunction(L, entry.func);
            lua_setfield(L, -2, entry.name);
        }
    }
    lua_pop(L, 1);
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        lua_setfield(L, -2, "loadlib");
    }
    lua_pop(L, 1);
}

} // namespace platform::script
