/*
 * Compiles script text in a throwaway Lua state and gathers the dumped bytecode in a Blob, which
 * outlives that state.
 */
#include "tests/support/ScriptChunk.h"

#include "platform/script/Script.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

int Append(lua_State *, const void *data, size_t size, void *out)
{
    auto *bytes = static_cast<Blob *>(out);
    bytes->insert(bytes->end(), static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + size);
    // Zero tells lua_dump to go on with the next piece; anything else stops it.
    return 0;
}

} // namespace

Blob CompileChunk(const char *source)
{
    Blob chunk;
    lua_State *L = luaL_newstate();
    if (luaL_loadstring(L, source) != 0) {
        ADD_FAILURE() << "does not compile: " << lua_tostring(L, -1);
    } else {
        lua_dump(L, &Append, &chunk);
    }
    lua_close(L);
    return chunk;
}

Blob PrecompiledChunk(const char *source)
{
    // Each character takes two bytes, low one first. Source that does not compile yields these
    // eight bytes alone.
    Blob bytes = {0x1b, 0, 'L', 0, 'u', 0, 'a', 0};
    const Blob chunk = CompileChunk(source);
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    return bytes;
}

} // namespace testsupport
