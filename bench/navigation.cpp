// Navigation's hot paths: finding the page a URL names in the page tree (every
// navigation, every command-line switch and back step), against a plain map
// lookup of the same text; and a page script's call into the core module,
// against a bare script function call.
#include "platform/script/Script.h"
#include "shell/Navigation.h"
#include "shell/Page.h"
#include "shell/PageGroup.h"
#include "swig/core/trelinluabindings.h"
#include "tavra/swig/tavraluabindings.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {

using Bstrlib::BString;

BString Name(const std::string &text) { return BString::__ASCIIToBString(text.c_str()); }

// A root group of 12 pages and 4 child groups of 12 pages each.
Trelin::Navigation *MakeNavigation()
{
    auto *root = new Trelin::PageGroup();
    for (int g = 0; g < 4; ++g) {
        auto *group = new Trelin::PageGroup();
        for (int p = 0; p < 12; ++p)
            group->Register(Trelin::ConfigurationType::Page, Name("page" + std::to_string(p) + ".page"), new Trelin::Page());
        root->Register(Trelin::ConfigurationType::PageGroup, Name("group" + std::to_string(g)), group);
    }
    for (int p = 0; p < 12; ++p)
        root->Register(Trelin::ConfigurationType::Page, Name("page" + std::to_string(p) + ".page"), new Trelin::Page());
    auto *navigation = new Trelin::Navigation();
    navigation->Register(Trelin::ConfigurationType::PageGroup, BString(), root);
    return navigation;
}

void BM_FindNestedPage(benchmark::State &state)
{
    static Trelin::Navigation *navigation = MakeNavigation();
    const lodrin::URL url(BString(u"Trelin://group3\\page11.page?mode=list"));
    for (auto _ : state) {
        Trelin::PageGroup *group = nullptr;
        Trelin::Page *page = nullptr;
        benchmark::DoNotOptimize(Trelin::Navigation::FindPage(url, navigation->GetTopLevelPageGroup(), group, page));
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_FindNestedPage);

// Reference: one map lookup of the page's full text.
void BM_MapLookupReference(benchmark::State &state)
{
    std::map<BString, int> pages;
    for (int g = 0; g < 4; ++g)
        for (int p = 0; p < 12; ++p)
            pages.emplace(Name("Trelin://group" + std::to_string(g) + "\\page" + std::to_string(p) + ".page"), p);
    const BString key(u"Trelin://group3\\page11.page");
    for (auto _ : state)
        benchmark::DoNotOptimize(pages.find(key));
}
BENCHMARK(BM_MapLookupReference);

struct ScriptState {
    ScriptState()
    {
        L = platform::script::NewState();
        luaopen_tavra(L);
        Trelin::OpenCoreScriptModule(L);
        SwigPushNewObject_tavra(L, &navigation, Trelin::Navigation::s_pvSwigType, 0);
        lua_setglobal(L, "navigation");
        luaL_dostring(L, "function title() return navigation:GetTitle() end\n"
                         "function bare() return 'Home' end\n");
    }
    ~ScriptState() { platform::script::Close(L); }
    lua_State *L;
    Trelin::Navigation navigation;
};

void CallGlobal(benchmark::State &state, const char *name)
{
    ScriptState script;
    for (auto _ : state) {
        lua_getglobal(script.L, name);
        lua_call(script.L, 0, 1);
        lua_pop(script.L, 1);
    }
}

void BM_ScriptReadsTheTitle(benchmark::State &state) { CallGlobal(state, "title"); }
BENCHMARK(BM_ScriptReadsTheTitle);

// Reference: the same script call returning a constant text.
void BM_BareScriptCallReference(benchmark::State &state) { CallGlobal(state, "bare"); }
BENCHMARK(BM_BareScriptCallReference);

} // namespace
