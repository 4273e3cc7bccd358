// Script classes of call-log query results: "IQueryResultCallLogContact",
// "CallLogQueryResult" and its list of entries "vectorCallLogContact_p".
// Entries handed out keep the result they came from alive, and entries a
// script adds are copied into the result, so a script never holds an entry
// that was freed nor makes the result free one that is not its own.
#include "foundation/SwigBinding.h"
#include "services/calllog/CallLogQueryResult.h"
#include "swig/ServiceBindings.h"
#include "swig/call_log_database/call_log_databaseluabindings.h"

#include <stdexcept>
#include <vector>

namespace Trelin::swig {

// The body is empty because the call itself is the point. OpenCallLogDatabaseModule calls it,
// which makes the linker take this object file from a static library, and with it the static
// bindings below that register the classes. Without that reference the classes could be missing
// from the module with no build error.
void LinkCallLogQueryResultBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::database::CallLogContact;
using Trelin::database::CallLogQueryResult;
using Trelin::database::IQueryResult;
using Entries = std::vector<CallLogContact *>;

// An index as the list's operations read it: negative numbers fail too.
size_t IndexArg(lua_State *L, int idx, const Entries &list, const char *what)
{
    // The cast folds both range checks into one: -1 becomes 4294967295, which is beyond the list's
    // size, so the comparison below rejects it. With three entries 0, 1 and 2 pass and 3 throws;
    // on an empty list every index throws.
    const auto index = static_cast<uint32_t>(ValueConvert<int>::Get(L, idx));
    if (index >= list.size())
        throw std::out_of_range(what);
    return index;
}

// The final 1 is the stack slot of the object the entry depends on. Callers must therefore still
// have the list or result as argument 1 when they call this.
void PushEntry(lua_State *L, CallLogContact *entry)
{
    PushDependent(L, entry, Type<CallLogContact>::descriptor, 1);
}

int Size(lua_State *L)
{
    return Guard(L, [L]() -> int {
        PushInteger16(L, static_cast<std::int64_t>(SelfArg<Entries>(L)->size()));
        return 1;
    });
}

// The list's true maximum does not survive the number conversion.
int MaxSize(lua_State *L)
{
    return Guard(L, [L]() -> int {
        SelfArg<Entries>(L);
        // The -1 is a fixed answer, not a count, so a script cannot use it as an upper limit.
        PushInteger16(L, -1);
        return 1;
    });
}

int Empty(lua_State *L)
{
    return Guard(L, [L]() -> int {
        lua_pushboolean(L, SelfArg<Entries>(L)->empty());
        return 1;
    });
}

// Removing pointers never frees an entry: the result keeps them all.
int Clear(lua_State *L)
{
    return Guard(L, [L]() -> int {
        SelfArg<Entries>(L)->clear();
        return 0;
    });
}

int PopBack(lua_State *L)
{
    return Guard(L, [L]() -> int {
        Entries *self = SelfArg<Entries>(L);
        // Calling pop_back on an empty std::vector is undefined behaviour, so an empty list is
        // left as it is and the script gets no error.
        if (!self->empty())
            self->pop_back();
        return 0;
    });
}

// One body serves both ends: End<true> is registered as "front" and End<false> as "back". An empty
// list gives nil, since front() and back() of an empty vector are undefined.
template <bool First>
int End(lua_State *L)
{
    return Guard(L, [L]() -> int {
        Entries *self = SelfArg<Entries>(L);
        if (self->empty())
            lua_pushnil(L);
        else
            PushEntry(L, First ? self->front() : self->back());
        return 1;
    });
}

int GetItem(lua_State *L)
{
    // IndexArg reports a bad index by throwing std::out_of_range, and its two callers run under
    // IndexGuard where the other methods use Guard. Indexes count from 0, so 0 is the first entry,
    // unlike ordinary Lua tables.
    return IndexGuard(L, [L]() -> int {
        Entries *self = SelfArg<Entries>(L);
        PushEntry(L, (*self)[IndexArg(L, 2, *self, "in vector::__getitem__()")]);
        return 1;
    });
}

// The reference points at the script's own object, which is good only while the argument stays on
// the stack. SetItem copies it for that reason. The dereference relies on RaiseInvalidArgument not
// returning.
const CallLogContact &EntryArg(lua_State *L, int idx)
{
    const CallLogContact *entry = OptionalObjectArg<CallLogContact>(L, idx);
    if (!entry)
        RaiseInvalidArgument(L, idx);
    return *entry;
}

int SetItem(lua_State *L)
{
    return IndexGuard(L, [L]() -> int {
        // This needs the whole result and not just its list, because Adopt, which takes ownership
        // of the copy, belongs to the result. Index and entry are both checked before the copy is
        // made, so a bad argument leaves the result unchanged. Assigning entry 1 to slot 0 gives
        // two separate objects, not one shared by two slots.
        CallLogQueryResult *self = SelfArg<CallLogQueryResult>(L);
        const size_t index = IndexArg(L, 2, *self, "in vector::__setitem__()");
        const CallLogContact &entry = EntryArg(L, 3);
        (*self)[index] = self->Adopt(std::make_unique<CallLogContact>(entry));
        return 0;
    });
}

int AddItem(lua_State *L)
{
    return Guard(L, [L]() -> int {
        CallLogQueryResult *self = SelfArg<CallLogQueryResult>(L);
        self->AddItem(EntryArg(L, 2));
        return 0;
    });
}

// nil outside the list.
int ResultGetItem(lua_State *L)
{
    return Guard(L, [L]() -> int {
        CallLogQueryResult *self = SelfArg<CallLogQueryResult>(L);
        const int index = ValueConvert<int>::Get(L, 2);
        // The index goes to GetItem unchecked, as a signed number, so here a miss is an answer and
        // not an error as in "__getitem". The const_cast is there because GetItem returns a
        // pointer to const while PushEntry takes a mutable one.
        PushEntry(L, const_cast<CallLogContact *>(self->GetItem(index)));
        return 1;
    });
}

// These spellings are shared by the classes' own bindings and by the base list of
// CallLogQueryResult, so that both places name the same type.
const char kQueryResultPretty[] = "Trelin::database::IQueryResult<Trelin::database::CallLogContact > *";
const char kVectorPretty[] = "std::vector<Trelin::database::CallLogContact * > *";

const ClassBinding<IQueryResult<CallLogContact>> s_queryResult(CallLogDatabaseModule(), {
    .name = "IQueryResultCallLogContact",
    .pretty = kQueryResultPretty,
    .destructor = &ReleaseCounted<IQueryResult<CallLogContact>>,
    .methods = {{"GetQueryOutDated", Method<&IQueryResult<CallLogContact>::GetQueryOutDated>}},
    .attributes = {{"QueryOutDated", Method<&IQueryResult<CallLogContact>::GetQueryOutDated>, nullptr}},
    .bases = {Base<IQueryResult<CallLogContact>, ICollection<CallLogContact>>(
        "ICollection<Trelin::database::CallLogContact > *")},
});

// No destructor is given: the list is a base of CallLogQueryResult and is released with it.
// "__setitem" and "push_back" are on the result class, since a bare list has no owner for the
// copies.
const ClassBinding<Entries> s_entries(CallLogDatabaseModule(), {
    .name = "vectorCallLogContact_p",
    .pretty = kVectorPretty,
    .methods = {
        {"size", &Size},
        {"max_size", &MaxSize},
        {"empty", &Empty},
        {"clear", &Clear},
        {"pop_back", &PopBack},
        {"front", &End<true>},
        {"back", &End<false>},
        {"__getitem", &GetItem},
    },
});

const ClassBinding<CallLogQueryResult> s_result(CallLogDatabaseModule(), {
    .name = "CallLogQueryResult",
    .pretty = "Trelin::SimplePtrQueryResult<Trelin::database::CallLogContact > *",
    .destructor = &ReleaseCounted<CallLogQueryResult>,
    .methods = {
        {"GetCount", Integer16<&CallLogQueryResult::GetCount>},
        {"GetItem", &ResultGetItem},
        {"AddItem", &AddItem},
        {"push_back", &AddItem},
        {"__setitem", &SetItem},
    },
    .bases = {Base<CallLogQueryResult, IQueryResult<CallLogContact>>(kQueryResultPretty),
              Base<CallLogQueryResult, Entries>(kVectorPretty)},
    .scriptType = &CallLogQueryResult::s_pvSwigType,
});

} // namespace

} // namespace Trelin::swig
