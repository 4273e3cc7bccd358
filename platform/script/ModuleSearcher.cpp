// require() on the device: package.path holds the system's backslash paths, which
// resolve inside the device root, component by component without regard to case.
#include "platform/script/Script.h"

#include "platform/fs/File.h"
#include "platform/fs/OpenPath.h"
#include "platform/text/Utf.h"

#include <string>
#include <vector>

namespace platform::script {

namespace {

std::string Replace(std::string text, const std::string &from, const std::string &to)
{
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
    return text;
}

int SearchDevice(lua_State *L)
{
    const std::string name = luaL_checkstring(L, 1);
    // The searcher's environment is the package table.
    lua_getfield(L, LUA_ENVIRONINDEX, "path");
    const char *templates = lua_tostring(L, -1);
    if (!templates)
        return luaL_error(L, "'package.path' must be a string");
    const std::string all = templates;
    const std::string moduleName = Replace(name, ".", "\\");
    std::string tried;
    for (size_t start = 0, end = 0; start <= all.size(); start = end + 1) {
        end = all.find(';', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string devicePath = Replace(all.substr(start, end - start), "?", moduleName);
        if (devicePath.empty())
            continue;
        std::string bytes;
        if (!fs::File::ReadAll(fs::OpenPath(text::FromUtf8(devicePath)), bytes)) {
            tried += "\n\tno file '" + devicePath + "'";
            continue;
        }
        const std::string chunkName = "@" + devicePath;
        if (LoadBuffer(L, bytes.data(), bytes.size(), chunkName.c_str()) != 0)
            return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name.c_str(), devicePath.c_str(),
                              lua_tostring(L, -1));
        return 1;
    }
    lua_pushstring(L, tried.c_str());
    return 1;
}

} // namespace

void InstallModuleSearcher(lua_State *L)
{
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "loaders");
    if (lua_istable(L, -1)) {
        // The source searcher (2) becomes ours; the C-library searchers go, since
        // native modules are never loaded from the device.
        lua_pushcfunction(L, &SearchDevice);
        lua_pushvalue(L, -3);
        lua_setfenv(L, -2);
        lua_rawseti(L, -2, 2);
        for (int i = static_cast<int>(lua_objlen(L, -1)); i > 2; --i) {
            lua_pushnil(L);
            lua_rawseti(L, -2, i);
        }
    }
    lua_pop(L, 2);
}

} // namespace platform::script
