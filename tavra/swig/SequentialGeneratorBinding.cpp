// Script classes of the sequential generators: "SequentialItemGeneratorBaseint",
// "SequentialItemGeneratorBaseLuaObject" (data, collection and the extension
// events), "SequentialLibraryGeneratorint", "SequentialLibraryGeneratorLuaObject"
// (items and headers from library characters) and "LUASequentialGeneratorint"
// (items that script handlers make).
#include "foundation/LuaStateRecord.h"
#include "foundation/SwigBinding.h"
#include "tavra/include/ListSequentialGenerator.h"
#include "tavra/include/Movie.h"
#include "tavra/swig/CollectionBinding.h"
#include "tavra/swig/EventAttribute.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::ISequentialItemGenerator;
using tavra::LUASequentialGenerator;
using tavra::Movie;
using tavra::SequentialItemGeneratorBase;
using tavra::SequentialLibraryGenerator;
using tavra::swig::EventAttribute;

// Exposes the generator templates to Lua for the element types int and LuaObjectRef. One
// SequentialClasses object registers the base class and the library class of an element type
// together, and the handler-driven class is added for int alone. An item read goes from the
// generator's lookup by realised index to the PushData overload for its element type. Collections
// and events pass through helpers shared with other bindings, so the templates here mainly fix the
// class, element type and member those helpers work on.
void PushData(lua_State *L, const int &value)
{
    platform::script::PushInteger(L, value);
}

// Pushes the Lua value behind the reference, using the record kept for this state when there is
// one with a state set, and otherwise a record made from L alone. If Push adds nothing, nil is
// pushed in its place, so the caller can count on a result being there.
void PushData(lua_State *L, const lodrin::LuaObjectRef &value)
{
    // Declared at function level because the record pointer may be aimed at it and must still be
    // valid when Push runs.
    lodrin::LuaStateRecord bare{L};
    const lodrin::LuaStateRecord *record = lodrin::GetLuaStateRecord(L);
    if (!record || !record->state)
        record = &bare;
    // The height before the push shows whether Push added a value. With the receiver and the index
    // on the stack it is 2; if it is still 2 afterwards, nil becomes slot 3. Without that, the
    // caller's return count of 1 would hand back the index argument as the result.
    const int top = lua_gettop(L);
    value.Push(*record);
    if (lua_gettop(L) == top)
        lua_pushnil(L);
}

// nil for a realised index the generator does not hold.
template <class T>
int GetDataByRealizedIndex(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<SequentialItemGeneratorBase<T>>(L);
        const T *data = self->GetDataByRealizedIndex(Arg<int>(L, 2));
        if (data)
            PushData(L, *data);
        else
            lua_pushnil(L);
        return 1;
    });
}

// Names the shared getter by element type alone. The class table uses the same instantiation for
// the GetCollectionSwig method and for reading the Collection attribute, so both give the same
// result.
template <class T>
constexpr lua_CFunction GetCollection = &tavra::swig::GetGeneratorCollection<SequentialItemGeneratorBase<T>, T>;
// The writing counterpart, shared in the same way by SetCollectionSwig and assignment to
// Collection.
template <class T>
constexpr lua_CFunction SetCollection = &tavra::swig::SetGeneratorCollection<SequentialItemGeneratorBase<T>, T>;

// The event is chosen by a member pointer given as a template argument. Each event therefore has
// its own plain C function, which needs no extra data at run time to know which member it serves.
template <class T, auto Member>
constexpr lua_CFunction Event = &EventAttribute<SequentialItemGeneratorBase<T>, Member>;

// (movie, library name, character id) or (movie, library name, character name).
template <class T>
int SetHeaderComponent(lua_State *L)
{
    return Guard(L, [L]() -> int {
        using Generator = SequentialLibraryGenerator<T>;
        // The count includes the receiver, so 4 means self, movie, library name and character. The
        // error name is assembled from the element's script name because this one template serves
        // both library classes.
        if (lua_gettop(L) != 4) {
            const std::string name = std::string("SequentialLibraryGenerator") + tavra::swig::ElementName<T>::script +
                                     "_SetHeaderComponent";
            RaiseNoMatch(L, name.c_str());
        }
        auto *self = SelfArg<Generator>(L);
        Movie *movie = ObjectArg<Movie>(L, 2);
        // lua_type looks at the real type of the value, without Lua's usual conversion between
        // strings and numbers. The number 12 is therefore taken as a character id, while the
        // string "12" is taken as a character name; lua_isnumber would accept both as numbers.
        if (lua_type(L, 4) == LUA_TNUMBER)
            self->SetHeaderComponent(movie, Arg<Bstrlib::BString>(L, 3), Arg<int>(L, 4));
        else
            self->SetHeaderComponent(movie, Arg<Bstrlib::BString>(L, 3), Arg<Bstrlib::BString>(L, 4));
        return 0;
    });
}

// Keeps the two script classes of one element type together, so that a single static object
// registers both and holds their bindings for as long as the program runs.
template <class T>
struct SequentialClasses {
    using BaseClass = SequentialItemGeneratorBase<T>;
    using LibraryClass = SequentialLibraryGenerator<T>;

    // The library class names its base with basePretty, the very string the base class is
    // registered under, so the two cannot drift apart. The base has no constructor entry, while
    // the library class is made from a collection, a movie, a library name and an int.
    SequentialClasses(const char *baseName, const char *basePretty, const char *libraryName, const char *libraryPretty)
        : base(tavra::swig::EngineModule(), {
              .name = baseName,
              .pretty = basePretty,
              .destructor = DeleteObject<BaseClass>,
              .methods = {
                  {"GetDataByRealizedIndex", &GetDataByRealizedIndex<T>},
                  {"GetCollectionSwig", GetCollection<T>},
                  {"SetCollectionSwig", SetCollection<T>},
              },
              .attributes = {
                  {"Collection", GetCollection<T>, SetCollection<T>},
                  {"ItemCreated", Event<T, &BaseClass::ItemCreated>, nullptr},
                  {"ItemDestroyed", Event<T, &BaseClass::ItemDestroyed>, nullptr},
                  {"HeaderCreated", Event<T, &BaseClass::HeaderCreated>, nullptr},
                  {"HeaderDestroyed", Event<T, &BaseClass::HeaderDestroyed>, nullptr},
                  {"GroupFunction", Event<T, &BaseClass::ScriptGroupFunction>, nullptr},
                  {"ExtendCanCreateHeaders", Event<T, &BaseClass::ExtendCanCreateHeaders>, nullptr},
                  {"ExtendInternalCreateHeader", Event<T, &BaseClass::ExtendInternalCreateHeader>, nullptr},
                  {"ExtendInternalCreateNode", Event<T, &BaseClass::ExtendInternalCreateNode>, nullptr},
                  {"ExtendInternalGetHeaderSize", Event<T, &BaseClass::ExtendInternalGetHeaderSize>, nullptr},
                  {"ExtendInternalGetItemSize", Event<T, &BaseClass::ExtendInternalGetItemSize>, nullptr},
              },
              .bases = {Base<BaseClass, ISequentialItemGenerator>("tavra::ISequentialItemGenerator *")},
              .scriptType = &BaseClass::s_pvSwigType,
          }),
          library(tavra::swig::EngineModule(), {
              .name = libraryName,
              .pretty = libraryPretty,
              .constructor = Constructor<LibraryClass, ICollection<T> *, Movie *, Bstrlib::BString, int>,
              .destructor = DeleteObject<LibraryClass>,
              .methods = {
                  {"SetHeaderComponent", &SetHeaderComponent<T>},
              },
              .attributes = {},
              .bases = {Base<LibraryClass, BaseClass>(basePretty)},
              .scriptType = &LibraryClass::s_pvSwigType,
          })
    {
    }

    // Members are constructed in the order they are declared, whatever the initialiser list says.
    // Keeping base first means the base class is set up before the library class that refers to
    // it.
    ClassBinding<BaseClass> base;
    ClassBinding<LibraryClass> library;
};

// The type strings are spelled with a space before the closing bracket, and the string for the int
// base appears again in the base entry of LUASequentialGenerator below. Change both places
// together.
const SequentialClasses<int> s_int("SequentialItemGeneratorBaseint", "tavra::SequentialItemGeneratorBase<int > *",
                                   "SequentialLibraryGeneratorint", "tavra::SequentialLibraryGenerator<int > *");
const SequentialClasses<lodrin::LuaObjectRef> s_luaObject("SequentialItemGeneratorBaseLuaObject",
                                                          "tavra::SequentialItemGeneratorBase<LuaObjectRef > *",
                                                          "SequentialLibraryGeneratorLuaObject",
                                                          "tavra::SequentialLibraryGenerator<LuaObjectRef > *");

// Made from a collection alone, with no movie or library name. It inherits the int base, so the
// collection attribute and the extension events come from there, and it adds just the call that
// creates a component from the library.
const ClassBinding<LUASequentialGenerator<int>> s_luaSequential(tavra::swig::EngineModule(), {
    .name = "LUASequentialGeneratorint",
    .pretty = "tavra::LUASequentialGenerator<int > *",
    .constructor = Constructor<LUASequentialGenerator<int>, ICollection<int> *>,
    .destructor = DeleteObject<LUASequentialGenerator<int>>,
    .methods = {
        {"CreateComponentFromLibrary", Method<&LUASequentialGenerator<int>::CreateComponentFromLibrary>},
    },
    .attributes = {},
    .bases = {Base<LUASequentialGenerator<int>, SequentialItemGeneratorBase<int>>(
        "tavra::SequentialItemGeneratorBase<int > *")},
});

} // namespace
