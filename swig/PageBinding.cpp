// Script classes "Page" and "PageGroup": places of the page tree.
#include "foundation/SwigBinding.h"
#include "shell/Page.h"
#include "shell/PageGroup.h"
#include "swig/trelinluabindings.h"
#include "tavra/include/Component.h"

namespace {

using namespace lodrin::swig;
using Trelin::Page;
using Trelin::PageGroup;

using AttachByName = tavra::Component *(Page::*)(const Bstrlib::BString &, tavra::Asset *);
using DetachByName = bool (Page::*)(const Bstrlib::BString &, tavra::Asset *);

// The casts fix the signatures of Attach and Detach to the forms taking a name and an asset; an
// overloaded member could not be named as a template argument without one. Attach answers with a
// component, Detach with a bool. Path, Title and Visibility share their getters with the methods
// and have no setter, while OnVisibilityChanged can be reached only as an attribute.
const ClassBinding<Page> s_page(Trelin::swig::CoreModule(), {
    .name = "Page",
    .pretty = "Trelin::Page *",
    .methods = {
        {"Attach", Method<static_cast<AttachByName>(&Page::Attach)>},
        {"Detach", Method<static_cast<DetachByName>(&Page::Detach)>},
        {"ComponentExists", Method<&Page::ComponentExists>},
        {"GetPath", Method<&Page::GetPath>},
        {"GetTitle", Method<&Page::GetTitle>},
        {"GetVisibility", Method<&Page::GetVisibility>},
    },
    .attributes = {
        {"Path", Method<&Page::GetPath>, nullptr},
        {"Title", Method<&Page::GetTitle>, nullptr},
        {"Visibility", Method<&Page::GetVisibility>, nullptr},
        {"OnVisibilityChanged", Method<&Page::GetOnVisibilityChanged>, nullptr},
    },
    .scriptType = &Page::s_pvSwigType,
});

// A script can only read a group: both values come from getters, each offered as a method and as
// an attribute without a setter. No constructor or destructor is named, so the table gives scripts
// no means to make or delete one.
const ClassBinding<PageGroup> s_pageGroup(Trelin::swig::CoreModule(), {
    .name = "PageGroup",
    .pretty = "Trelin::PageGroup *",
    .methods = {
        {"GetLevel", Method<&PageGroup::GetLevel>},
        {"GetPath", Method<&PageGroup::GetPath>},
    },
    .attributes = {
        {"Level", Method<&PageGroup::GetLevel>, nullptr},
        {"Path", Method<&PageGroup::GetPath>, nullptr},
    },
    .scriptType = &PageGroup::s_pvSwigType,
});

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkPageBinding() {}
