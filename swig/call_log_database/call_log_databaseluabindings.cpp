/*
 * Sets up the call-log script module and opens it for a Lua state. Static binding objects here and
 * in the module's other binding files register with the one Module that CallLogDatabaseModule
 * returns. OpenCallLogDatabaseModule first calls an empty Link function of each such file, so that
 * the file is linked in and its objects exist, and only then opens the module. A new binding file
 * needs its own Link call before Open, or its classes may not appear.
 */
#include "swig/call_log_database/call_log_databaseluabindings.h"

#include "foundation/SwigBinding.h"
#include "services/calllog/CallLogContact.h"
#include "services/calllog/CallLogWhereCondition.h"
#include "swig/ServiceBindings.h"

namespace Trelin::swig {

lodrin::swig::Module &CallLogDatabaseModule()
{
    // Made on first use: binding files register during static initialisation.
    static lodrin::swig::Module module("call_log_database_svc");
    return module;
}

namespace {

using namespace lodrin::swig;
using Trelin::database::CallLogContact;

const CommonServiceClasses s_common(CallLogDatabaseModule());

// The collection's pretty name is also spelled out as the base of "IQueryResultCallLogContact" in
// CallLogQueryResultBinding.cpp, so the two strings have to change together.
const GeneratorBinding<CallLogContact> s_generators(CallLogDatabaseModule(), {
    .collection = "ICollectionCallLogContact",
    .collectionPretty = "ICollection<Trelin::database::CallLogContact > *",
    .base = "ItemGeneratorBaseCallLogContact",
    .basePretty = "tavra::ItemGeneratorBase<Trelin::database::CallLogContact > *",
    .library = "LibraryGeneratorCallLogContact",
    .libraryPretty = "tavra::LibraryGenerator<Trelin::database::CallLogContact > *",
    .serviceArguments = true,
});

const ConstantBinding s_filters(CallLogDatabaseModule(), {
    {"CallLogWhereCondition_All", Trelin::database::CallLogWhereCondition::All},
    {"CallLogWhereCondition_Missed", Trelin::database::CallLogWhereCondition::Missed},
    {"CallLogWhereCondition_Incoming", Trelin::database::CallLogWhereCondition::Incoming},
    {"CallLogWhereCondition_Outgoing", Trelin::database::CallLogWhereCondition::Outgoing},
});

} // namespace

int OpenCallLogDatabaseModule(lua_State *state)
{
    LinkCallLogContactBinding();
    LinkCallLogDatabaseBinding();
    LinkCallLogQueryResultBinding();
    CallLogDatabaseModule().Open(state);
    return 0;
}

} // namespace Trelin::swig
