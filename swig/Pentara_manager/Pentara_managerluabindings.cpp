/*
 * Owns the Pentara_manager_svc module and opens it for a Lua state. Static objects, here and in
 * the class binding files, add classes and constants to the one module that PentaraManagerModule
 * returns. The opener then only has to publish what has been registered.
 */
#include "swig/Pentara_manager/Pentara_managerluabindings.h"

#include "operators/pentara/QxvPentara.h"
#include "swig/ServiceBindings.h"

namespace Trelin::swig {

lodrin::swig::Module &PentaraManagerModule()
{
    // Made on first use: binding files register during static initialisation.
    static lodrin::swig::Module module("Pentara_manager_svc");
    return module;
}

namespace {

using namespace Trelin::Operator::Krel::Pentara;

const CommonServiceClasses s_common(PentaraManagerModule());

const lodrin::swig::ConstantBinding s_actions(PentaraManagerModule(), {
    {"Zelt_MOP_ADD", Zelt_MOP_ADD},
    {"Zelt_MOP_OPEN", Zelt_MOP_OPEN},
    {"Zelt_MOP_CALL", Zelt_MOP_CALL},
    {"Zelt_MOP_SMS", Zelt_MOP_SMS},
    {"Zelt_MOP_MMS", Zelt_MOP_MMS},
    {"Zelt_MOP_EMAIL", Zelt_MOP_EMAIL},
    {"Zelt_MOP_ACTLOG", Zelt_MOP_ACTLOG},
    {"Zelt_MOP_EDIT", Zelt_MOP_EDIT},
    {"Zelt_MOP_REPLACE", Zelt_MOP_REPLACE},
    {"Zelt_MOP_FAVORITE", Zelt_MOP_FAVORITE},
    {"Zelt_MOP_SETTINGS", Zelt_MOP_SETTINGS},
});

} // namespace

int OpenPentaraManagerModule(lua_State *state)
{
    // Both functions have empty bodies; calling them makes the linker take in the files whose
    // static objects register QxvPentara and Ellipse.
    LinkQxvPentaraBinding();
    LinkEllipseBinding();
    PentaraManagerModule().Open(state);
    return 0;
}

} // namespace Trelin::swig
