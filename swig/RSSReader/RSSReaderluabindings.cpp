#include "swig/RSSReader/RSSReaderluabindings.h"

#include "swig/RegistryValueBinding.h"
#include "swig/ServiceBindings.h"

namespace Trelin::swig {

lodrin::swig::Module &RSSReaderModule()
{
    // Made on first use: binding files register during static initialisation.
    static lodrin::swig::Module module("RSSReader_svc");
    return module;
}

namespace {

const CommonServiceClasses s_common(RSSReaderModule());

// The readers' EnableRSS is the machine-status module's boolean registry value.
const RegistryValueClass<std::uint32_t, bool> s_enable(RSSReaderModule(), "registryvalue_unsignedint_bool",
                                                       "Trelin::Services::RegistryValue<unsigned int,bool > *");

} // namespace

int OpenRSSReaderModule(lua_State *state)
{
    LinkRSSReaderBinding();
    LinkRSSInfoBinding();
    RSSReaderModule().Open(state);
    return 0;
}

} // namespace Trelin::swig
