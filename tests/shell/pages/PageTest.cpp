// Pages: stored visibility, ordered walks, and attaching component references to
// a running movie with their libraries counted.
#include "shell/ComponentReference.h"
#include "shell/ConfigurationDeserializer.h"
#include "shell/ConfigurationLoader.h"
#include "shell/IScriptGlobal.h"
#include "shell/Navigation.h"
#include "shell/Page.h"
#include "shell/PageGroup.h"
#include "tavra/include/Component.h"
#include "tavra/include/Group.h"
#include "tavra/include/LibraryManager.h"
#include "tavra/include/Movie.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/Scene.h"
#include "tests/support/Narrow.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/ShellContent.h"
#include "tests/support/ShellTestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::Narrow;

using Bstrlib::BString;
using testsupport::ShellContent;

// Checks pages built from a written configuration against a running movie. SetUp writes a library
// movie and a document, deserializes the document into root, then creates the root movie and finds
// its GizmoDock. From there the tests go two ways: some change stored values or walk the page
// group, which needs only the navigation, and others attach component references under the dock
// and look at the library manager, the Lua states and the count of movies created. The group, page
// and dock pointers are borrowed, from root's navigation and from the movie's scene, so they are
// good only while those live.
class PageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Home's script counts its own runs in home_loaded, so a test can tell one run from none
        // or from two.
        content.Write(u"pages\\home.tvx",
                      ShellContent::LibraryMovie({{u"Home", u"home_loaded = (home_loaded or 0) + 1"}, {u"Other", u""}}));
        // The pages stand out of order (30, 10, 20) so that a sorted walk differs from document
        // order. Of the references on a.page, "wrong" names a component that home.tvx does not
        // have, and "gone" names a movie that is not written here; the failure test depends on
        // both.
        const std::u16string path = content.Write(
            u"trelin.xml",
            u"<Trelin TavraPath=\"root.tvx\"><Navigation><PageGroup>"
            u"<Page Name=\"c.page\" Order=\"30\" PackageName=\"c\"/>"
            u"<Page Name=\"a.page\" Order=\"10\" PackageName=\"a\" Visibility=\"false\">"
            u"  <ComponentReference Name=\"page\" TavraPath=\"pages\\home.tvx\" Component=\"Home\" SmartComponent=\"true\"/>"
            u"  <ComponentReference Name=\"other\" TavraPath=\"pages\\home.tvx\" Component=\"Other\"/>"
            u"  <ComponentReference Name=\"wrong\" TavraPath=\"pages\\home.tvx\" Component=\"Missing\"/>"
            u"  <ComponentReference Name=\"gone\" TavraPath=\"pages\\gone.tvx\" Component=\"Home\"/>"
            u"</Page>"
            u"<Page Name=\"b.page\" Order=\"20\" PackageName=\"b\"/>"
            u"<PageGroup Name=\"more\"><Page Name=\"d.page\" Order=\"1\" PackageName=\"d\"/></PageGroup>"
            u"</PageGroup></Navigation></Trelin>");
        Trelin::ConfigurationLoader loader;
        ASSERT_TRUE(loader.Load(lodrin::URL(BString(path))));
        loader.Deserialize(root);
        ASSERT_NE(root.navigation, nullptr);
        group = root.navigation->GetTopLevelPageGroup();
        page = group->FindPage(BString(u"a.page"));
        ASSERT_NE(page, nullptr);

        ASSERT_TRUE(host.CreateMovie(lodrin::URL(BString(content.Write(u"root.tvx", ShellContent::RootMovie()))), false,
                                     movie));
        tavra::Asset *found = nullptr;
        ASSERT_TRUE(movie->GetActiveScene()->FindFirst(BString(u"GizmoDock"), &found));
        // The cast is unchecked: it relies on the root movie's GizmoDock being a Group.
        dock = static_cast<tavra::Group *>(found);
    }

    void Update()
    {
        tavra::UpdateContext context;
        movie->GetActiveScene()->Update(context);
    }

    // The application's part: keeps the navigation.
    struct Root : Trelin::IConfigurable {
        void Register(Trelin::ConfigurationType type, const BString &, IConfigurable *child) override
        {
            // Register owns each child it is handed. Holding it at once means a child of another
            // type is deleted on return, while a Navigation is released from here into the member
            // that keeps it.
            std::unique_ptr<IConfigurable> owned(child);
            if (type == Trelin::ConfigurationType::Navigation)
                navigation.reset(static_cast<Trelin::Navigation *>(owned.release()));
        }
        void Accept(Trelin::ConfigurationDeserializer &deserializer) override { deserializer.VisitChildren(*this); }
        std::unique_ptr<Trelin::Navigation> navigation;
    };

    ShellContent content;
    testsupport::ShellTestHost host;
    Root root;
    Trelin::PageGroup *group = nullptr;
    Trelin::Page *page = nullptr;
    // Declared after root and host, so the movie reference is dropped before either of them is
    // destroyed.
    boost::intrusive_ptr<tavra::Movie> movie;
    tavra::Group *dock = nullptr;
};

TEST_F(PageTest, StoredSettingHidesAndShowsAPage)
{
    // No stored value: visible, whatever the document said.
    EXPECT_TRUE(page->GetVisibility());

    std::vector<bool> changes;
    struct Recorder {
        std::vector<bool> *changes;
        void On(Trelin::Page *, bool visible) { changes->push_back(visible); }
    } recorder{&changes};
    page->OnVisibilityChanged.Connect(&recorder, &Recorder::On);

    // The key is the page's path followed by ".hidden", so its sense is inverted: 1 hides the page
    // and 0 shows it.
    const BString key(u"Trelin://a.page.hidden");
    host.SetPersistent(key, 1);
    EXPECT_FALSE(page->GetVisibility());
    host.SetPersistent(key, 1);
    host.SetPersistent(key, 0);
    EXPECT_TRUE(page->GetVisibility());
    // A value of 2 does not hide the page. Of the four writes, 1 reports false, the repeated 1
    // reports nothing, 0 reports true and 2 reports nothing, which leaves {false, true}.
    host.SetPersistent(key, 2);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));

    // A nested page watches its own path.
    Trelin::Page *nested = group->FindGroup(BString(u"more"))->FindPage(BString(u"d.page"));
    // A nested page's path joins the group's name and the page's with a backslash; the unnamed top
    // group adds nothing to it.
    host.SetPersistent(BString(u"Trelin://more\\d.page.hidden"), 1);
    EXPECT_FALSE(nested->GetVisibility());
    EXPECT_TRUE(page->GetVisibility());
}

TEST_F(PageTest, OrderedPagesWalkByAscendingOrder)
{
    auto pages = group->GetOrderedPages();
    ASSERT_TRUE(pages);
    // Three, not four: d.page belongs to the nested group and is not part of this walk.
    EXPECT_EQ(pages->GetCount(), 3);
    ASSERT_TRUE(pages->First());
    std::vector<std::string> names;
    std::vector<int> keys;
    // First only places the walk ahead of its first entry, so Next must succeed before a key or
    // value is read; order 10 is therefore not skipped.
    while (pages->Next()) {
        keys.push_back(*pages->GetKey());
        names.push_back(Narrow(pages->GetValue()->GetPath().ToString()));
    }
    EXPECT_EQ(keys, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(names, (std::vector<std::string>{"Trelin://a.page", "Trelin://b.page", "Trelin://c.page"}));

    auto empty = group->FindGroup(BString(u"more"))->FindGroup(BString(u"none"));
    EXPECT_EQ(empty, nullptr);
    Trelin::PageGroup none;
    // A group without pages still gives a walk object, one whose First and Next both return false.
    auto nothing = none.GetOrderedPages();
    EXPECT_FALSE(nothing->First());
    EXPECT_FALSE(nothing->Next());
    EXPECT_EQ(nothing->GetCount(), 0);
}

TEST_F(PageTest, AttachMakesTheComponentAndCountsTheLibrary)
{
    tavra::Component *component = page->Attach(BString(u"page"), dock);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetParent(), dock);
    EXPECT_TRUE(component->GetSmartComponent());
    EXPECT_TRUE(component->GetIndependentNamespace());
    EXPECT_TRUE(component->IsCharacterBound());
    EXPECT_EQ(page->GetComponentReference(BString(u"page"))->GetRootComponent(), component);
    // The root movie is the first and home.tvx the second.
    EXPECT_EQ(host.moviesCreated, 2);

    // A second reference to the same movie loads nothing more.
    tavra::Component *other = page->Attach(BString(u"other"), dock);
    EXPECT_EQ(host.moviesCreated, 2);
    EXPECT_FALSE(other->GetSmartComponent());

    Update();
    // The smart component runs its clip's script in a state of its own.
    lua_State *state = component->GetComponentClip()->GetLUAState();
    ASSERT_NE(state, nullptr);
    lua_getglobal(state, "home_loaded");
    // An unset home_loaded counts as 0, so one run leaves 1; a second run in this state would
    // leave 2.
    EXPECT_EQ(lua_tointeger(state, -1), 1);
    lua_pop(state, 1);

    // Two references hold the library, so the first Detach must leave its entry and only the
    // second removes it.
    EXPECT_TRUE(page->Detach(BString(u"page"), dock));
    EXPECT_EQ(page->GetComponentReference(BString(u"page"))->GetRootComponent(), nullptr);
    EXPECT_TRUE(movie->GetLibraryManager()->HasEntry(BString(u"home"))) << "the other reference still holds it";
    EXPECT_TRUE(page->Detach(BString(u"other"), dock));
    EXPECT_FALSE(movie->GetLibraryManager()->HasEntry(BString(u"home")));
    EXPECT_TRUE(dock->GetLuaNodes().empty());
}

TEST_F(PageTest, AttachFailuresSayWhat)
{
    struct Case {
        const char16_t *reference;
        const char *error;
        // Whether the reference still has a root component after Attach has thrown.
        bool attached;
    };
    // The cases fail at different stages: "wrong" once its component exists and is in the dock,
    // "gone" before there is one, and "unknown" at the lookup.
    const Case cases[] = {
        {u"wrong", "Page::Attach could not set the GizmoRoot character on the root component", true},
        {u"gone", "Trelin::ComponentReference::Attach could not load it's referenced movie.", false},
        {u"unknown", "Page::Attach has no component reference of that name", false},
    };
    for (const Case &c : cases) {
        try {
            page->Attach(BString(c.reference), dock);
            ADD_FAILURE() << "attached";
        } catch (const std::runtime_error &error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        Trelin::ComponentReference *reference = page->GetComponentReference(BString(c.reference));
        // "unknown" has no reference to inspect, so only its message is checked.
        if (reference) {
            EXPECT_EQ(reference->GetRootComponent() != nullptr, c.attached) << c.error;
        }
    }
    // The component that could not be bound stays under the dock.
    tavra::Component *left = page->GetComponentReference(BString(u"wrong"))->GetRootComponent();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetParent(), dock);
    try {
        // The name is known here, so the error differs from the one for an unknown reference.
        page->Detach(BString(u"page"), dock);
        ADD_FAILURE() << "detached a reference that was never attached";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "Page::Detach the component reference is not attached");
    }
}

// A script global as navigation and dialog requests publish it.
class Global : public Trelin::IScriptGlobal {
public:
    // The script object points at the probe member, so this Global has to outlive any script use
    // of _probe.
    lodrin::SwigScriptObject CreateScriptObject() override { return {tavra::Group::s_pvSwigType, &probe, 0}; }
    BString GetGlobalName() override { return BString(u"_probe"); }
    tavra::Group probe;
};

TEST_F(PageTest, AGlobalReachesEveryStateTheReferencedMovieCreates)
{
    Global global;
    Trelin::ComponentReference &reference = *page->GetComponentReference(BString(u"page"));
    auto *component = new tavra::Component();
    // This form takes the reference and a component made by the caller, where the one used above
    // finds the reference by name and returns the component.
    Trelin::Page::Attach(reference, component, dock, &global);
    lua_State *state = component->GetComponentClip()->GetLUAState();
    ASSERT_NE(state, nullptr);
    // RunChunk returns an empty string when the chunk runs without error, so a failed assert shows
    // up as its message.
    EXPECT_EQ(testsupport::RunChunk(state, "assert(swig_type(_probe) == 'tavra::Group *')"), "");

    Trelin::Page::Detach(reference, component, dock, &global);
    EXPECT_FALSE(movie->GetLibraryManager()->HasEntry(BString(u"home")));

    // Detached, the global goes to no further state.
    auto *again = new tavra::Component();
    // The same reference is attached again without a global; a _probe left over from the first
    // attachment would show in the new state.
    Trelin::Page::Attach(reference, again, dock, nullptr);
    lua_State *second = again->GetComponentClip()->GetLUAState();
    lua_getglobal(second, "_probe");
    EXPECT_TRUE(lua_isnil(second, -1));
    lua_pop(second, 1);
    Trelin::Page::Detach(reference, again, dock, nullptr);
}

} // namespace
