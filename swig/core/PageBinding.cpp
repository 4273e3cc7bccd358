// Script classes "Page", "PageGroup" and "ILUAMapIteratorIntPage": places of the
// page tree and the walk over a group's pages.
#include "foundation/LUAMapIteratorBinding.h"
#include "foundation/SwigBinding.h"
#include "shell/Page.h"
#include "shell/PageGroup.h"
#include "swig/core/trelinluabindings.h"
#include "tavra/include/Component.h"

namespace {

using namespace lodrin::swig;
using Trelin::Page;
using Trelin::PageGroup;

using AttachByName = tavra::Component *(Page::*)(const Bstrlib::BString &, tavra::Asset *);
using DetachByName = bool (Page::*)(const Bstrlib::BString &, tavra::Asset *);
using PageIterator = MapIteratorBinding<int, Page>;

// Binds the page iterator, then the pages and groups that lead to it. Bind has to run during
// static initialisation, so it sits in the initialiser of a constant: the comma operator drops its
// result and stores true. The bar in the type text separates two names for the same type.
const bool s_pageIterator = (PageIterator::Bind(Trelin::swig::CoreModule(), "ILUAMapIteratorIntPage",
                                                "lodrin::ILUAMapIterator<int,Trelin::Page > *|ILUAMapIteratorIntPage *"),
                             true);

// A new iterator the script holds one reference to.
int GetOrderedPages(lua_State *L)
{
    // The 1 tells Lua that one value, the iterator, is returned.
    return Guard(L, [L]() -> int {
        // The group is read from the arguments before Push runs, so a bad self fails before an
        // iterator is pushed.
        PageIterator::Push(L, SelfArg<PageGroup>(L)->GetOrderedPages());
        return 1;
    });
}

// Attach and Detach are cast to exact member pointer types to pick the overload that takes a name
// and an asset; a bare address of an overloaded member would not say which one is meant. The
// attributes have no setters.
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

// Pages runs the same function as GetOrderedPages, so reading the attribute twice gives two
// separate iterators. A script that walks the pages should keep the one it got instead of reading
// Pages again at each step.
const ClassBinding<PageGroup> s_pageGroup(Trelin::swig::CoreModule(), {
    .name = "PageGroup",
    .pretty = "Trelin::PageGroup *",
    .methods = {
        {"GetOrderedPages", &GetOrderedPages},
        {"GetLevel", Method<&PageGroup::GetLevel>},
        {"GetPath", Method<&PageGroup::GetPath>},
    },
    .attributes = {
        {"Pages", &GetOrderedPages, nullptr},
        {"Level", Method<&PageGroup::GetLevel>, nullptr},
        {"Path", Method<&PageGroup::GetPath>, nullptr},
    },
    .scriptType = &PageGroup::s_pvSwigType,
});

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkPageBinding() {}
