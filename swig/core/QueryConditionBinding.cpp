// Script classes "IWhereCondition", "ISortBy" and "out_param_bool": the query
// vocabulary the contact, call-log and mail stores share. The stores hand their
// own condition and sort objects to scripts through their modules.
#include "foundation/OutParam.h"
#include "foundation/SwigBinding.h"
#include "services/database/ISortBy.h"
#include "services/database/IWhereCondition.h"
#include "swig/core/trelinluabindings.h"

#include <memory>
#include <string>

namespace {

using namespace lodrin::swig;
using Trelin::database::BooleanOperator;
using Trelin::database::ISortBy;
using Trelin::database::IWhereCondition;
using Trelin::database::Operator;
using SharedCondition = std::shared_ptr<IWhereCondition>;

// The form is chosen by the value: a date, a boolean, a number (or a text that
// reads as one: its integer part), else the value's text (empty when it has none).
int SetCondition(lua_State *L)
{
    if (lua_gettop(L) != 4)
        RaiseNoMatch(L, "IWhereCondition_SetCondition");
    return Guard(L, [L]() -> int {
        IWhereCondition *self = SelfArg<IWhereCondition>(L);
        const Bstrlib::BString field = Arg<Bstrlib::BString>(L, 2);
        const auto op = Arg<Operator>(L, 3);
        void *date = nullptr;
        TypeInfo *dateType = Type<boost::gregorian::date>::descriptor;
        if (dateType && lua_type(L, 4) == LUA_TUSERDATA && ConvertPointer(L, 4, &date, dateType) && date)
            self->SetCondition(field, op, *static_cast<const boost::gregorian::date *>(date));
        else if (lua_type(L, 4) == LUA_TBOOLEAN)
            self->SetCondition(field, op, lua_toboolean(L, 4) != 0);
        else if (lua_isnumber(L, 4))
            self->SetCondition(field, op, Arg<int>(L, 4));
        else if (lua_type(L, 4) == LUA_TSTRING)
            self->SetCondition(field, op, Arg<Bstrlib::BString>(L, 4));
        else
            self->SetCondition(field, op, Bstrlib::BString());
        return 0;
    });
}

// The copy of the handle keeps the other condition for the length of the call.
void Join(IWhereCondition &self, BooleanOperator op, SharedCondition other) { self.Join(op, other); }

const TypeDeclaration<SharedCondition> s_sharedCondition(Trelin::swig::CoreModule(),
                                                         "boost::shared_ptr<Trelin::database::IWhereCondition > *");
const TypeDeclaration<boost::gregorian::date> s_date(Trelin::swig::CoreModule(), "boost::gregorian::date *");

const ClassBinding<IWhereCondition> s_whereCondition(Trelin::swig::CoreModule(), {
    .name = "IWhereCondition",
    .pretty = "Trelin::database::IWhereCondition *",
    .destructor = DeleteObject<IWhereCondition>,
    .methods = {
        {"SetCondition", &SetCondition},
        {"Join", Function<&Join>},
    },
    .scriptType = &IWhereCondition::s_pvSwigType,
});

const ClassBinding<ISortBy> s_sortBy(Trelin::swig::CoreModule(), {
    .name = "ISortBy",
    .pretty = "Trelin::database::ISortBy *",
    .destructor = DeleteObject<ISortBy>,
    .methods = {
        {"SORTBY", Method<&ISortBy::SORTBY>},
    },
    .scriptType = &ISortBy::s_pvSwigType,
});

// The engine's module binds the same record; whichever is found first serves both.
const ClassBinding<out_param<bool>> s_outParamBool(Trelin::swig::CoreModule(), {
    .name = "out_param_bool",
    .pretty = "out_param< bool > *",
    .destructor = DeleteObject<out_param<bool>>,
    .methods = {
        {"get", Method<&out_param<bool>::get>},
        {"set", Method<&out_param<bool>::set>},
    },
    .attributes = {
        {"value", Method<&out_param<bool>::get>, Method<&out_param<bool>::set>},
    },
    .scriptType = &out_param<bool>::s_pvSwigType,
});

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkQueryConditionBinding() {}
