#include "swig/cril/crilluabindings.h"

#include "swig/RegistryValueBinding.h"
#include "swig/ServiceBindings.h"

namespace Trelin::swig {

lodrin::swig::Module &CrilModule()
{
    // Made on first use: binding files register during static initialisation.
    static lodrin::swig::Module module("cril_svc");
    return module;
}

namespace {

const CommonServiceClasses s_common(CrilModule());

// The same class as the machine-status module's, for OperatorName.
const RegistryValueClass<std::uint32_t, std::uint32_t> s_uint(CrilModule(), "registryvalue_unsignedint",
                                                              "Trelin::Services::RegistryValue<unsigned int > *");

} // namespace

int OpenCrilModule(lua_State *state)
{
    LinkOperatorLogoCustomizationBinding();
    CrilModule().Open(state);
    return 0;
}

} // namespace Trelin::swig
