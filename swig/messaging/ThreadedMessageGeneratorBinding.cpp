// Script classes of the conversation lists: "SequentialItemGeneratorBaseIThreadedMessage"
// (records, collection and the extension events), "SequentialLibraryGeneratorIThreadedMessage"
// (items and headers from library characters) and "LUASequentialGeneratorIThreadedMessage"
// (items that script handlers make).
#include "foundation/SwigBinding.h"
#include "services/messaging/MessagingGenerators.h"
#include "swig/DependentEvent.h"
#include "swig/ServiceBindings.h"
#include "swig/messaging/MailBindingHelpers.h"
#include "swig/messaging/messagingluabindings.h"
#include "tavra/include/IListItem.h"
#include "tavra/include/Movie.h"

#include <new>

namespace Trelin::swig {

// Called for its link effect alone: it pulls in this file, whose constants register the generator
// classes.
void LinkThreadedMessageGeneratorBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::database::IThreadedMessage;
using Base_ = tavra::SequentialItemGeneratorBase<IThreadedMessage>;
using Library = tavra::SequentialLibraryGenerator<IThreadedMessage>;
using Scripted = tavra::LUASequentialGenerator<IThreadedMessage>;
using Collection = ICollection<IThreadedMessage>;

// Shared by the base class and the two generators derived from it, so all three bindings name the
// base alike.
const char kBasePretty[] = "tavra::SequentialItemGeneratorBase<Trelin::database::IThreadedMessage > *";

// The stored record of an entry of the realised window, kept alive with the
// generator's value; nil for an index outside the window.
int GetDataByRealizedIndex(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<Base_>(L);
        // Argument 1 is the generator, so the index is argument 2. It counts within the realised
        // window, not within the whole collection.
        const IThreadedMessage *data = self->GetDataByRealizedIndex(ValueConvert<int>::Get(L, 2));
        // An index outside the window is an ordinary answer, not an error, so scripts must test
        // for nil.
        if (!data) {
            lua_pushnil(L);
            return 1;
        }
        // The last argument, 1, is the stack position of the generator, whose value the record is
        // tied to. The cast is needed because the getter returns a const record, while script
        // values are not const.
        PushDependent(L, const_cast<IThreadedMessage *>(data), Type<IThreadedMessage>::descriptor, 1);
        return 1;
    });
}

// Serves both the GetCollectionSwig method and the Collection attribute; in either case self is
// argument 1.
int GetCollection(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<Base_>(L);
        // The script gets a counted reference of its own, so the collection stays alive even if
        // the generator is later given another.
        PushAdopted<Collection>(L, AdoptReference<Collection>([&] { return self->GetCollection(); }));
        return 1;
    });
}

// Serves both SetCollectionSwig and assignment to the Collection attribute, so the new value must
// be argument 2 in both forms.
int SetCollection(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // For nil a null collection is passed on to the generator.
        SelfArg<Base_>(L)->SetCollection(OptionalObjectArg<Collection>(L, 2));
        return 0;
    });
}

// nil finds no library: the character reference stays as it was.
tavra::Movie *MovieArg(lua_State *L, int idx)
{
    // The library constructor, SetHeaderComponent and CreateComponentFromLibrary all read their
    // movie here, so they treat nil alike.
    return OptionalObjectArg<tavra::Movie>(L, idx);
}

int NewLibrary(lua_State *L)
{
    // Reads collection, movie, library name and character id, in that order. Unlike
    // SetHeaderComponent, it accepts the character only as a number.
    return Guard(L, [L]() -> int {
        Collection *collection = OptionalObjectArg<Collection>(L, 1);
        tavra::Movie *movie = MovieArg(L, 2);
        const Bstrlib::BString library = ValueConvert<Bstrlib::BString>::Get(L, 3);
        const int id = ValueConvert<int>::Get(L, 4);
        // With nothrow, a failed allocation gives PushObject a null pointer instead of raising
        // std::bad_alloc; an exception from the constructor itself would still come through. The
        // script owns the generator, which DeleteObject later ends.
        PushObject(L, new (std::nothrow) Library(collection, movie, library, id), Type<Library>::descriptor, true);
        return 1;
    });
}

// (movie, library name, character id) when the last argument reads as a number,
// else (movie, library name, character name).
int SetHeaderComponent(lua_State *L)
{
    // The count includes self: a call with movie, "lib" and 7 has four values on the stack. The
    // test comes before any argument is read, so a call with too few or too many stops here.
    if (lua_gettop(L) != 4)
        RaiseNoMatch(L, "SequentialLibraryGeneratorIThreadedMessage_SetHeaderComponent");
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<Library>(L);
        tavra::Movie *movie = MovieArg(L, 2);
        const Bstrlib::BString library = ValueConvert<Bstrlib::BString>::Get(L, 3);
        // lua_isnumber also accepts strings that convert to numbers. So 12 and "12" both take the
        // id branch, and "Header" takes the name branch; a character whose name is all digits
        // cannot be chosen by name.
        if (lua_isnumber(L, 4))
            self->SetHeaderComponent(movie, library, ValueConvert<int>::Get(L, 4));
        else
            self->SetHeaderComponent(movie, library, ValueConvert<Bstrlib::BString>::Get(L, 4));
        return 0;
    });
}

int NewScripted(lua_State *L)
{
    return Guard(L, [L]() -> int {
        Collection *collection = OptionalObjectArg<Collection>(L, 1);
        // Needs only the collection, since the items come from script handlers attached to the
        // events of the base class. Ownership goes to the script, as for the library generator.
        PushObject(L, new (std::nothrow) Scripted(collection), Type<Scripted>::descriptor, true);
        return 1;
    });
}

// The new item is not the script's: it goes to the generator through an
// out-parameter, or is dropped with the list.
int CreateComponentFromLibrary(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<Scripted>(L);
        tavra::Movie *movie = MovieArg(L, 2);
        // Arguments 3 and 4 are the library name and character id. C++ does not fix which of the
        // two conversions runs first, so with both wrong either may be reported. The temporary
        // name lasts until the call returns.
        tavra::IListItem *item = self->CreateComponentFromLibrary(movie, ValueConvert<Bstrlib::BString>::Get(L, 3),
                                                                  ValueConvert<int>::Get(L, 4));
        // The false keeps the script from deleting the item when its value is collected; with
        // true, the item could be destroyed while the list still uses it.
        PushObject(L, item, Type<tavra::IListItem>::descriptor, false);
        return 1;
    });
}

// Declared without a class: this file only passes items through to scripts, and
// CreateComponentFromLibrary needs the type's descriptor.
const TypeDeclaration<tavra::IListItem> s_item(MessagingModule(), "tavra::IListItem *");
// Named as the base of the generator class below.
const TypeDeclaration<tavra::ISequentialItemGenerator> s_sequential(MessagingModule(),
                                                                    "tavra::ISequentialItemGenerator *");

// Has no constructor, so scripts create one of the derived generators and reach these members
// through it. The events have null setters: a script can read an event object but not assign over
// it. GroupFunction is the script name of the member ScriptGroupFunction, the one event here whose
// two names differ.
const ClassBinding<Base_> s_base(MessagingModule(), {
    .name = "SequentialItemGeneratorBaseIThreadedMessage",
    .pretty = kBasePretty,
    .destructor = DeleteObject<Base_>,
    .methods = {
        {"GetDataByRealizedIndex", &GetDataByRealizedIndex},
        {"GetCollectionSwig", &GetCollection},
        {"SetCollectionSwig", &SetCollection},
    },
    .attributes = {
        {"Collection", &GetCollection, &SetCollection},
        {"ItemCreated", DependentEvent<&Base_::ItemCreated>, nullptr},
        {"ItemDestroyed", DependentEvent<&Base_::ItemDestroyed>, nullptr},
        {"HeaderCreated", DependentEvent<&Base_::HeaderCreated>, nullptr},
        {"HeaderDestroyed", DependentEvent<&Base_::HeaderDestroyed>, nullptr},
        {"GroupFunction", DependentEvent<&Base_::ScriptGroupFunction>, nullptr},
        {"ExtendCanCreateHeaders", DependentEvent<&Base_::ExtendCanCreateHeaders>, nullptr},
        {"ExtendInternalCreateHeader", DependentEvent<&Base_::ExtendInternalCreateHeader>, nullptr},
        {"ExtendInternalCreateNode", DependentEvent<&Base_::ExtendInternalCreateNode>, nullptr},
        {"ExtendInternalGetHeaderSize", DependentEvent<&Base_::ExtendInternalGetHeaderSize>, nullptr},
        {"ExtendInternalGetItemSize", DependentEvent<&Base_::ExtendInternalGetItemSize>, nullptr},
    },
    .bases = {Base<Base_, tavra::ISequentialItemGenerator>("tavra::ISequentialItemGenerator *")},
    .scriptType = &Base_::s_pvSwigType,
});

// Adds only the header call; the collection, the record lookup and the events come from the base.
const ClassBinding<Library> s_library(MessagingModule(), {
    .name = "SequentialLibraryGeneratorIThreadedMessage",
    .pretty = "tavra::SequentialLibraryGenerator<Trelin::database::IThreadedMessage > *",
    .constructor = &NewLibrary,
    .destructor = DeleteObject<Library>,
    .methods = {{"SetHeaderComponent", &SetHeaderComponent}},
    .bases = {Base<Library, Base_>(kBasePretty)},
    .scriptType = &Library::s_pvSwigType,
});

// The engine hands this one to scripts as its base, as it does every generator of its kind.
const ClassBinding<Scripted> s_scripted(MessagingModule(), {
    .name = "LUASequentialGeneratorIThreadedMessage",
    .pretty = "tavra::LUASequentialGenerator<Trelin::database::IThreadedMessage > *",
    .constructor = &NewScripted,
    .destructor = DeleteObject<Scripted>,
    .methods = {{"CreateComponentFromLibrary", &CreateComponentFromLibrary}},
    .bases = {Base<Scripted, Base_>(kBasePretty)},
});

} // namespace

} // namespace Trelin::swig
