/*
 * Defines the static s_pvSwigType members of both query interfaces, initially null.
 */
#include "services/database/ISortBy.h"
#include "services/database/IWhereCondition.h"

namespace Trelin::database {

void *IWhereCondition::s_pvSwigType = nullptr;
void *ISortBy::s_pvSwigType = nullptr;

} // namespace Trelin::database
