// Script class "Request": one navigation, as the page scripts that animate it see it.
// A request ends with its navigation; a script that kept it gets an error.
#include "foundation/SwigBinding.h"
#include "shell/Page.h"
#include "shell/PageGroup.h"
#include "shell/Request.h"
#include "swig/core/LiveObjects.h"
#include "swig/core/trelinluabindings.h"

namespace {

using namespace lodrin::swig;
using Trelin::Request;

const ClassBinding<Request> s_request(Trelin::swig::CoreModule(), {
    .name = "Request",
    .pretty = "Trelin::Request *",
    .methods = {
        {"NavigateComplete", Live<Request, Method<&Request::NavigateComplete>>},
        {"GetPageGroup", Live<Request, Method<&Request::GetPageGroup>>},
        {"GetPage", Live<Request, Method<&Request::GetPage>>},
        {"GetURL", Live<Request, Method<&Request::GetURL>>},
        {"GetPreviousRequest", Live<Request, Method<&Request::GetPreviousRequest>>},
        {"GetHasPreviousRequest", Live<Request, Method<&Request::GetHasPreviousRequest>>},
    },
    .attributes = {
        {"PageGroup", Live<Request, Method<&Request::GetPageGroup>>, nullptr},
        {"Page", Live<Request, Method<&Request::GetPage>>, nullptr},
        {"URL", Live<Request, Method<&Request::GetURL>>, nullptr},
        {"PreviousRequest", Live<Request, Method<&Request::GetPreviousRequest>>, nullptr},
        {"HasPreviousRequest", Live<Request, Method<&Request::GetHasPreviousRequest>>, nullptr},
        {"NavigateInFrom", Live<Request, Method<&Request::GetNavigateInFrom>>, nullptr},
        {"NavigateOutTo", Live<Request, Method<&Request::GetNavigateOutTo>>, nullptr},
    },
    .scriptType = &Request::s_pvSwigType,
});

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkRequestBinding() {}
