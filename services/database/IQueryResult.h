#pragma once
// A store's query result: an observable collection with an out-of-date event.
#include "foundation/Event.h"
#include "foundation/ICollection.h"

namespace Trelin::database {

template <class T>
class IQueryResult : public ICollection<T> {
public:
    lodrin::detail::ILuaEvent &GetQueryOutDated() noexcept { return QueryOutDated; }

    lodrin::event<void()> QueryOutDated;
};

} // namespace Trelin::database
