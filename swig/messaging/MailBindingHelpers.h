#pragma once
// What the messaging module's binding files share: the log argument of the
// constructors, Select and the record operations of its two databases.
#include "foundation/IScopedLog.h"
#include "foundation/SwigBinding.h"
#include "services/database/IDatabase.h"
#include "services/database/ISortBy.h"
#include "services/database/IWhereCondition.h"
#include "swig/CountedValue.h"
#include "swig/GeneratorBinding.h"
#include "swig/ServiceBindings.h"

#include <boost/intrusive_ptr.hpp>

#include <new>

namespace Trelin::swig {

// nil (or nothing) gives no log.
inline boost::intrusive_ptr<Trelin::Log::IScopedLog> LogArg(lua_State *L, int idx)
{
    return boost::intrusive_ptr<Trelin::Log::IScopedLog>(OptionalObjectArg<Trelin::Log::IScopedLog>(L, idx));
}

// (condition, sort order): either may be nil, selecting without it.
template <class Record>
int Select(lua_State *L)
{
    using namespace lodrin::swig;
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<Trelin::database::IDatabase<Record>>(L);
        auto *where = OptionalObjectArg<Trelin::database::IWhereCondition>(L, 2);
        auto *sort = OptionalObjectArg<Trelin::database::ISortBy>(L, 3);
        PushAdopted(L, AdoptReference<Trelin::database::IQueryResult<Record>>([&] { return self->Select(where, sort); }));
        return 1;
    });
}

// The record must be a real one: nil is refused like a wrong type.
template <class Record, auto Operation>
int RecordOperation(lua_State *L)
{
    using namespace lodrin::swig;
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<Trelin::database::IDatabase<Record>>(L);
        auto *record = OptionalObjectArg<Record>(L, 2);
        if (!record)
            RaiseInvalidArgument(L, 2);
        PushInteger16(L, (self->*Operation)(record));
        return 1;
    });
}

} // namespace Trelin::swig
