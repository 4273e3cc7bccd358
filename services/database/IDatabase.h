#pragma once
// A store of records of type T: queries and changes.
#include <boost/intrusive_ptr.hpp>

#include "services/database/DatabaseTypes.h"
#include "services/database/IQueryResult.h"

namespace Trelin::database {

class IWhereCondition;
class ISortBy;

template <class T>
class IDatabase {
public:
    virtual boost::intrusive_ptr<IQueryResult<T>> Select(IWhereCondition *where, ISortBy *sort) = 0;
    virtual DatabaseOperationResult Insert(T *record) = 0;
    virtual DatabaseOperationResult Delete(T *record) = 0;
    virtual DatabaseOperationResult Update(T *record) = 0;

protected:
    ~IDatabase() = default;
};

} // namespace Trelin::database
