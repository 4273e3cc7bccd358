/*
 * Creates and closes the Lua states that run a movie's scripts. CreateState attaches a record with
 * the error handler, the after-call hook and the movie, then sets the module path, the builtins
 * and the globals. CloseState takes the record off again before the state goes. A list under a
 * mutex pairs each open state with the thread that made it, so that garbage collection stays on
 * the calling thread's states.
 */
#include "tavra/include/ScriptHost.h"

#include "foundation/LuaStateRecord.h"
#include "platform/fs/CePath.h"
#include "platform/script/Script.h"
#include "platform/text/Utf.h"
#include "tavra/include/Debug.h"
#include "tavra/include/LuaBind.h"
#include "tavra/include/Movie.h"
#include "tavra/include/Platform.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavra {

namespace {

// The text up to and including the last backslash; false when there is none.
bool Folder(const Bstrlib::BString &path, std::string &folder)
{
    const std::u16string_view text = path.view();
    const size_t cut = text.rfind(u'\\');
    if (cut == std::u16string_view::npos)
        return false;
    // The backslash is kept so that a name can be appended directly: "\App\main.x" gives "\App\".
    folder = platform::text::ToUtf8(text.substr(0, cut + 1));
    return true;
}

// The states made here and not closed yet, with the thread that made them.
struct LiveStates {
    // Held only inside these methods and never while Lua runs, because a finaliser that closes a
    // state takes it again through Remove.
    std::mutex lock;
    std::vector<std::pair<lua_State *, std::thread::id>> states;

    void Add(lua_State *L)
    {
        std::lock_guard guard(lock);
        states.emplace_back(L, std::this_thread::get_id());
    }
    void Remove(lua_State *L)
    {
        std::lock_guard guard(lock);
        std::erase_if(states, [L](const auto &state) { return state.first == L; });
    }
    bool Holds(lua_State *L)
    {
        std::lock_guard guard(lock);
        return std::any_of(states.begin(), states.end(), [L](const auto &state) { return state.first == L; });
    }
    // Returns a copy, so the caller can walk it unlocked while states are added or removed.
    std::vector<lua_State *> OfThisThread()
    {
        std::lock_guard guard(lock);
        std::vector<lua_State *> mine;
        for (const auto &[state, thread] : states)
            if (thread == std::this_thread::get_id())
                mine.push_back(state);
        return mine;
    }
};

// Never destroyed: states may close after static destruction has begun.
LiveStates &Live()
{
    static auto *live = new LiveStates;
    return *live;
}

// The raw set bypasses any metatable on the globals table.
void SetString(lua_State *L, const char *name, const char *value)
{
    lua_pushstring(L, name);
    lua_pushstring(L, value);
    lua_rawset(L, LUA_GLOBALSINDEX);
}

} // namespace

lua_State *ScriptHost::CreateState(Movie *movie, const lodrin::SwigScriptObject &root)
{
    // The base, package, string, math and table libraries, with the device searcher.
    lua_State *L = platform::script::NewState();
    if (!L)
        return nullptr;
    // The nothrow form lets a failed allocation reach the branch that closes the new state.
    auto *record = new (std::nothrow) lodrin::LuaStateRecord{L, &LuaError, &ScriptHost::AfterProtectedCall, movie};
    if (!record) {
        platform::script::Close(L);
        return nullptr;
    }
    // From here the state carries the record, and CloseState fetches it back to delete it.
    lua_setawesomedata(L, record);
    Live().Add(L);

    UpdatePackagePath(L, movie);
    RegisterLuaBuiltins(L);
    if (movie && movie->GetPlatform())
        movie->GetPlatform()->RegisterScriptModule(L);

    root.SetGlobal(L, u"_root");
    // Without a movie these four globals stay unset, while _root is set either way.
    if (movie) {
        lodrin::SwigScriptObject{Locale::s_pvSwigType, movie->GetLocale(), 0}.SetGlobal(L, u"Locale");
        lodrin::SwigScriptObject{Mouse::s_pvSwigType, movie->GetMouse(), 0}.SetGlobal(L, u"Mouse");
        lodrin::SwigScriptObject{Keyboard::s_pvSwigType, movie->GetKeyboard(), 0}.SetGlobal(L, u"Keyboard");
        lodrin::SwigScriptObject{Selection::s_pvSwigType, movie->GetSelection(), 0}.SetGlobal(L, u"Selection");
    }
    SetString(L, "_tavra_environment", "player");
    SetString(L, "_config_os", "windowsmobile");
    return L;
}

void ScriptHost::CloseState(lua_State *L)
{
    if (!L)
        return;
    // Removed first, so that a CollectGarbage started by a finaliser during the close no longer
    // picks this state.
    Live().Remove(L);
    lodrin::LuaStateRecord *record = lodrin::GetLuaStateRecord(L);
    // Finalisers that run while the state closes must not find a freed record.
    lua_setawesomedata(L, nullptr);
    delete record;
    platform::script::Close(L);
}

void ScriptHost::CollectGarbage()
{
    // A state's finalisers may close another state (an owned clip with its own
    // state): each is looked up again before it is collected.
    for (lua_State *L : Live().OfThisThread())
        if (Live().Holds(L))
            lua_gc(L, LUA_GCCOLLECT, 0);
}

// A null movie gives an empty path, which has no folder, so package.path is left as it was.
void ScriptHost::UpdatePackagePath(lua_State *L, Movie *movie)
{
    UpdatePackagePath(L, movie ? movie->GetPath() : Bstrlib::BString(),
                      Bstrlib::BString(platform::fs::ModulePath().c_str()));
}

void ScriptHost::UpdatePackagePath(lua_State *L, const Bstrlib::BString &moviePath, const Bstrlib::BString &programPath)
{
    std::string movieFolder;
    std::string programFolder;
    // Both folders are required; if either is missing, no entry is added.
    if (!L || !Folder(moviePath, movieFolder) || !Folder(programPath, programFolder))
        return;

    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        Debug::AssertFailure(u"!\"Forgot to call luaopen_package?\"", u"" __FILE__, __LINE__);
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "path");
    if (lua_type(L, -1) != LUA_TSTRING) {
        Debug::AssertFailure(u"false", u"" __FILE__, __LINE__);
        // Two values are on the stack here: the path field and the package table.
        lua_pop(L, 2);
        return;
    }
    size_t previousLength = 0;
    // The pointer belongs to the string on the Lua stack, so the text is copied into path before
    // that string is popped.
    const char *previous = lua_tolstring(L, -1, &previousLength);

    std::string path;
    // Four entries use the movie folder and two the program folder. Their fixed text comes to 79
    // characters, which the 80 covers.
    path.reserve(4 * movieFolder.size() + 2 * programFolder.size() + previousLength + 80);
    // Lua tries the entries from left to right: compiled files come before sources, the movie's
    // folders before the program's, and the previous path last.
    path.append(movieFolder).append("Scripts\\?.luac;");
    path.append(movieFolder).append("?.luac;");
    path.append(programFolder).append("Qxv\\Scripts\\?.luac;");
    path.append(movieFolder).append("Scripts\\?.lua;");
    path.append(movieFolder).append("?.lua;");
    path.append(programFolder).append("Qxv\\Scripts\\?.lua;");
    path.append(previous, previousLength);
    lua_pop(L, 1);

    lua_pushlstring(L, path.data(), path.size());
    lua_setfield(L, -2, "path");
    lua_pop(L, 1);
}

void ScriptHost::AfterProtectedCall(Movie *movie, bool effect)
{
    // The update is requested first, because raising a pending memory failure may leave by
    // exception.
    if (movie)
        movie->RequestUpdateAfterScript(effect);
    RaisePendingMemoryFailure();
}

} // namespace tavra
