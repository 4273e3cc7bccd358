// Script classes "WebFavorite" (a bookmark record, changed in place in its
// collection) and "SimpleCollectionWebFavorite" (records by value). A record's
// Created crosses as a file time of its own: read gives a copy the script owns.
#include "foundation/SwigBinding.h"
#include "services/favorites/WebFavoriteLoader.h"
#include "swig/OpaqueValue.h"
#include "swig/ServiceBindings.h"
#include "swig/favorites/favoritesluabindings.h"

#include <new>

namespace Trelin::swig {

// Empty: the call in OpenFavoritesModule ties this object file into the program, and the static
// bindings below do the registering.
void LinkWebFavoriteBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::Services::WebFavorites::FILETIME;
using Trelin::Services::WebFavorites::WebFavorite;
using Trelin::Services::WebFavorites::WebFavoriteCollection;

// Declares the type by name, with no members: a script can carry a time from one record's Created
// to another's but not look inside it.
const TypeDeclaration<FILETIME> s_fileTime(FavoritesModule(), "_FILETIME *");

int GetCreated(lua_State *L)
{
    return Guard(L, [L]() -> int {
        PushOpaqueCopy(L, SelfArg<WebFavorite>(L)->Created, Type<FILETIME>::descriptor);
        return 1;
    });
}

int SetCreated(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // Slot 1 of the stack is the record and slot 2 the assigned value, which is written into
        // the record in place.
        SelfArg<WebFavorite>(L)->Created = Arg<const FILETIME &>(L, 2);
        return 0;
    });
}

// There is no constructor entry, so this class gives scripts no way to make a record; GetItem of
// the collection hands them out.
const ClassBinding<WebFavorite> s_favorite(FavoritesModule(), {
    .name = "WebFavorite",
    .pretty = "Trelin::Services::WebFavorites::WebFavorite *",
    .destructor = DeleteObject<WebFavorite>,
    .attributes = {
        {"Id", FieldGet<&WebFavorite::Id>, FieldSet<&WebFavorite::Id>},
        {"Name", FieldGet<&WebFavorite::Name>, FieldSet<&WebFavorite::Name>},
        {"Created", &GetCreated, &SetCreated},
        {"Url", FieldGet<&WebFavorite::Url>, FieldSet<&WebFavorite::Url>},
    },
    .scriptType = &WebFavorite::s_pvSwigType,
});

// The script's value holds the collection's first reference.
int NewCollection(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *collection = new (std::nothrow) WebFavoriteCollection;
        // The nothrow new gives null when memory runs out, and the script then gets nil.
        if (!collection) {
            lua_pushnil(L);
            return 1;
        }
        // PushAdopted takes over a reference and adds none, so one is counted first.
        // ReleaseCounted, the destructor of the script class, gives it back.
        AddReference(collection);
        PushAdopted<WebFavoriteCollection>(L, collection);
        return 1;
    });
}

// Keeps the collection alive while the script holds the record; nil out of range.
int GetItem(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<WebFavoriteCollection>(L);
        const WebFavorite *item = self->GetItem(Arg<int>(L, 2));
        // The record's address is pushed, not a copy, so the const has to go for the attribute
        // setters to change it in place. The last argument, 1, is the stack slot of the collection
        // that the value depends on.
        if (!item)
            lua_pushnil(L);
        else
            PushDependent(L, const_cast<WebFavorite *>(item), Type<WebFavorite>::descriptor, 1);
        return 1;
    });
}

int AddItem(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<WebFavoriteCollection>(L);
        const WebFavorite *record = ObjectArg<WebFavorite>(L, 2);
        // A null record has to end in a script error here, as the call below dereferences it.
        if (!record)
            RaiseInvalidArgument(L, 2);
        self->AddItem(*record);
        return 0;
    });
}

// The base's text equals the collectionPretty given to the generators in favoritesluabindings.cpp;
// change both together, as it names the same interface.
const ClassBinding<WebFavoriteCollection> s_collection(FavoritesModule(), {
    .name = "SimpleCollectionWebFavorite",
    .pretty = "Trelin::SimpleCollection<Trelin::Services::WebFavorites::WebFavorite > *",
    .constructor = &NewCollection,
    .destructor = &ReleaseCounted<WebFavoriteCollection>,
    .methods = {
        {"GetCount", Method<&WebFavoriteCollection::GetCount>},
        {"GetItem", &GetItem},
        {"AddItem", &AddItem},
    },
    .attributes = {},
    .bases = {Base<WebFavoriteCollection, ICollection<WebFavorite>>(
        "ICollection<Trelin::Services::WebFavorites::WebFavorite > *")},
});

} // namespace

} // namespace Trelin::swig
