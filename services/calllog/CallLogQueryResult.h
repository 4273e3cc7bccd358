#pragma once
// The call log's query result: a snapshot of entries that it owns.
#include "listsources/SimplePtrQueryResult.h"
#include "services/calllog/CallLogContact.h"

namespace Trelin::database {

using CallLogQueryResult = SimplePtrQueryResult<CallLogContact>;

} // namespace Trelin::database
