// Script class "Request": one navigation, as the page scripts that animate it see it.
#include "foundation/SwigBinding.h"
#include "shell/Page.h"
#include "shell/PageGroup.h"
#include "shell/Request.h"
#include "swig/trelinluabindings.h"

namespace {

using namespace lodrin::swig;
using Trelin::Request;

// Registers the class during static initialisation. No constructor or destructor is given, so this
// table offers scripts no way to make a Request or to delete one. The attributes have null
// setters, so assigning to one raises the runtime's own error. NavigateInFrom and NavigateOutTo
// exist only as attributes; the others run the same wrapper as the method with Get before their
// name, so both forms give the same result.
const ClassBinding<Request> s_request(Trelin::swig::CoreModule(), {
    .name = "Request",
    .pretty = "Trelin::Request *",
    .methods = {
        {"NavigateComplete", Method<&Request::NavigateComplete>},
        {"GetPageGroup", Method<&Request::GetPageGroup>},
        {"GetPage", Method<&Request::GetPage>},
        {"GetURL", Method<&Request::GetURL>},
        {"GetPreviousRequest", Method<&Request::GetPreviousRequest>},
        {"GetHasPreviousRequest", Method<&Request::GetHasPreviousRequest>},
    },
    .attributes = {
        {"PageGroup", Method<&Request::GetPageGroup>, nullptr},
        {"Page", Method<&Request::GetPage>, nullptr},
        {"URL", Method<&Request::GetURL>, nullptr},
        {"PreviousRequest", Method<&Request::GetPreviousRequest>, nullptr},
        {"HasPreviousRequest", Method<&Request::GetHasPreviousRequest>, nullptr},
        {"NavigateInFrom", Method<&Request::GetNavigateInFrom>, nullptr},
        {"NavigateOutTo", Method<&Request::GetNavigateOutTo>, nullptr},
    },
    .scriptType = &Request::s_pvSwigType,
});

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkRequestBinding() {}
