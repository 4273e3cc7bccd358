// Script classes "MailWhereCondition" and "MailSortBy": the mail store's condition
// and sort order. They add nothing of their own; scripts fill them through
// "IWhereCondition" (SetCondition, Join) and "ISortBy" (SORTBY) and hand them to a
// mail database's Select.
#include "foundation/SwigBinding.h"
#include "services/messaging/MailSortBy.h"
#include "services/messaging/MailWhereCondition.h"
#include "swig/core/trelinluabindings.h"

namespace {

using namespace lodrin::swig;
using Trelin::database::ISortBy;
using Trelin::database::IWhereCondition;
using Trelin::database::MailSortBy;
using Trelin::database::MailWhereCondition;

const ClassBinding<MailWhereCondition> s_mailWhere(Trelin::swig::CoreModule(), {
    .name = "MailWhereCondition",
    .pretty = "Trelin::database::MailWhereCondition *",
    .constructor = Constructor<MailWhereCondition>,
    .destructor = DeleteObject<MailWhereCondition>,
    .bases = {Base<MailWhereCondition, IWhereCondition>("Trelin::database::IWhereCondition *")},
    .scriptType = &MailWhereCondition::s_pvSwigType,
});

const ClassBinding<MailSortBy> s_mailSort(Trelin::swig::CoreModule(), {
    .name = "MailSortBy",
    .pretty = "Trelin::database::MailSortBy *",
    .constructor = Constructor<MailSortBy>,
    .destructor = DeleteObject<MailSortBy>,
    .bases = {Base<MailSortBy, ISortBy>("Trelin::database::ISortBy *")},
    .scriptType = &MailSortBy::s_pvSwigType,
});

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkMailConditionBinding() {}
