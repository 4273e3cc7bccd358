// Script class "OperatorLogoCustomization": Init starts a logo lookup whose answer
// comes through OnLoadLogoComplete; OperatorName is the product setting's registry
// value, borrowed from the object.
#include "foundation/SwigBinding.h"
#include "operators/logo/OperatorLogoCustomization.h"
#include "swig/DependentEvent.h"
#include "swig/cril/crilluabindings.h"

namespace Trelin::swig {

void LinkOperatorLogoCustomizationBinding() {}

namespace {

using namespace lodrin::swig;
using Qxv::Services::CRIL::OperatorLogoCustomization;

int GetOperatorName(lua_State *L)
{
    return Guard(L, [L]() -> int {
        OperatorLogoCustomization *self = SelfArg<OperatorLogoCustomization>(L);
        using Value = decltype(self->EnableOperatorName);
        PushDependent(L, &self->EnableOperatorName, Type<Value>::descriptor, 1);
        return 1;
    });
}

const ClassBinding<OperatorLogoCustomization> s_logo(CrilModule(), {
    .name = "OperatorLogoCustomization",
    .pretty = "Qxv::Services::CRIL::OperatorLogoCustomization *",
    .constructor = Constructor<OperatorLogoCustomization>,
    .destructor = DeleteObject<OperatorLogoCustomization>,
    .methods = {
        {"Init", Method<&OperatorLogoCustomization::Init>},
    },
    .attributes = {
        {"OperatorName", &GetOperatorName, nullptr},
        {"OnLoadLogoComplete", DependentEvent<&OperatorLogoCustomization::OnLoadLogoComplete>, nullptr},
    },
    .scriptType = &OperatorLogoCustomization::s_pvSwigType,
});

} // namespace

} // namespace Trelin::swig
