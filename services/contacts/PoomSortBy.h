#pragma once
// A contact query's sort order: a field name of the contact store and a direction.
#include "services/database/ISortBy.h"

namespace Trelin::services::contacts {

class PoomSortBy : public Trelin::database::ISortBy {
public:
    static void *s_pvSwigType;
};

} // namespace Trelin::services::contacts
