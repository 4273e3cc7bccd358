#pragma once
// The script state of an independent clip: created on the fast allocator, given
// the engine's record (error handler, frame request, movie), the standard
// libraries with the device-aware module searcher, the package path of the movie
// and the program, the built-in functions, the engine's module and the globals
// every script relies on. The clip then fires ConnectExternalLuaBindings itself.
#include "foundation/BString.h"
#include "foundation/SwigScriptObject.h"
#include "tavra/include/TavraExport.h"

#include <lua.hpp>

namespace tavra {

class Movie;

class TAVRA_API ScriptHost {
public:
    // Creates and prepares a state for the clip whose script object is `root`, in
    // the given movie (null: no module, no movie globals, no frame requests).
    // Null when the state cannot be created.
    static lua_State *CreateState(Movie *movie, const lodrin::SwigScriptObject &root);
    // Frees the state's record, then closes the state. Null is allowed.
    static void CloseState(lua_State *L);
    // A whole collection in every state made here on the calling thread, for the
    // shell at rest: what the scripts let go of goes back to the heap before the
    // heap is trimmed, so the memory of a page at rest is what it holds.
    static void CollectGarbage();

    // Prefixes package.path with the movie's "Scripts" folder and folder, then the
    // program's "Qxv\Scripts" folder, ".luac" before ".lua".
    static void UpdatePackagePath(lua_State *L, Movie *movie);
    // The same with the two paths given (each cut after its last backslash).
    static void UpdatePackagePath(lua_State *L, const Bstrlib::BString &moviePath,
                                  const Bstrlib::BString &programPath);

    // The record's update function: the movie requests a frame if the call had an
    // effect or a property changed (Movie::RequestUpdateAfterScript), then a memory
    // failure that the error handler kept inside the runtime is raised.
    static void AfterProtectedCall(Movie *movie, bool effect);
};

} // namespace tavra
