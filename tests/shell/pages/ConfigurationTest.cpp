// The configuration document: typed attributes, required ones, children read type
// by type, names kept once per parent, and locations made absolute.
#include <optional>
#include "shell/ComponentReference.h"
#include "shell/ConfigurationDeserializer.h"
#include "shell/ConfigurationLoader.h"
#include "shell/Dialog.h"
#include "shell/DialogGroup.h"
#include "shell/DialogItem.h"
#include "shell/DialogItemCollection.h"
#include "shell/DialogManager.h"
#include "shell/Navigation.h"
#include "shell/Page.h"
#include "shell/PageGroup.h"
#include "shell/PreloadImage.h"
#include "shell/SimpleDialog.h"
#include "tests/support/Narrow.h"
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
using Trelin::ConfigurationType;
using testsupport::ShellContent;

// The document's root as the application reads it: the start movie, then the
// children it keeps, with every registration noted.
class Root : public Trelin::IConfigurable {
public:
    // Takes ownership of every child handed in. The four types the tests look into move to a
    // member; anything else, such as a PageGroup, is only noted and then destroyed when owned goes
    // out of scope. The casts rely on type naming the child's real class, since static_cast does
    // not check it.
    void Register(ConfigurationType type, const BString &name, IConfigurable *child) override
    {
        registered.push_back({type, Narrow(name)});
        std::unique_ptr<IConfigurable> owned(child);
        // reset destroys an earlier navigation or dialog manager, so a later one wins; preload
        // images and pages pile up in arrival order.
        if (type == ConfigurationType::Navigation)
            navigation.reset(static_cast<Trelin::Navigation *>(owned.release()));
        else if (type == ConfigurationType::DialogManager)
            dialogs.reset(static_cast<Trelin::DialogManager *>(owned.release()));
        else if (type == ConfigurationType::PreloadImage)
            preloads.emplace_back(static_cast<Trelin::PreloadImage *>(owned.release()));
        else if (type == ConfigurationType::Page)
            pages.emplace_back(static_cast<Trelin::Page *>(owned.release()));
    }
    // Attributes come first: if ReadApplication throws, no child is visited. VisitChildren comes
    // back through Register on this same object.
    void Accept(Trelin::ConfigurationDeserializer &deserializer) override
    {
        deserializer.ReadApplication(startMovie);
        deserializer.VisitChildren(*this);
    }

    // The defaulted comparison checks type and name together, which lets a test compare the whole
    // registered list with an expected one.
    struct Registration {
        ConfigurationType type;
        std::string name;
        bool operator==(const Registration &) const = default;
    };
    std::vector<Registration> registered;
    lodrin::URL startMovie;
    std::unique_ptr<Trelin::Navigation> navigation;
    std::unique_ptr<Trelin::DialogManager> dialogs;
    std::vector<std::unique_ptr<Trelin::PreloadImage>> preloads;
    std::vector<std::unique_ptr<Trelin::Page>> pages;
};

class ConfigurationTest : public ::testing::Test {
protected:
    // Loads the text as trelin.xml and applies it to root; the error text, "" for none.
    std::string Apply(const std::u16string &body, const std::u16string &rootAttributes = u" TavraPath=\"trelin.tvx\"")
    {
        // rootAttributes is joined straight onto the tag name, so a value that is not empty has to
        // begin with a space.
        const std::u16string path = content.Write(u"trelin.xml", u"<Trelin" + rootAttributes + u">" + body + u"</Trelin>");
        Trelin::ConfigurationLoader loader;
        // A document that cannot be read gives its own text, so a test expecting "" cannot take it
        // for success.
        if (!loader.Load(lodrin::URL(BString(path))))
            return "not loaded";
        try {
            loader.Deserialize(root);
        } catch (const std::runtime_error &error) {
            return error.what();
        }
        return "";
    }

    ShellContent content;
    // Before root: pages watch the host's setting events until they are destroyed.
    std::optional<testsupport::ShellTestHost> host;
    Root root;
};

TEST_F(ConfigurationTest, ReadsTheObjectModel)
{
    // Has to exist before Apply creates the pages. The other tests here leave the optional empty.
    host.emplace();
    ASSERT_EQ(Apply(u"<PreloadImage Path=\"images\\back.png\"/>"
                    u"<Navigation><PageGroup Name=\"root\">"
                    u"  <Page Name=\"home.page\" Order=\"1\" Default=\"true\" PackageName=\"home\" Title=\"[[home]]\""
                    u"        ExternalScriptPath=\"scripts\\home.lua\">"
                    u"    <ComponentReference Name=\"page\" TavraPath=\"pages\\home.tvx?mode=full\" Component=\"Home\""
                    u"                        SmartComponent=\"TRUE\"/>"
                    u"  </Page>"
                    u"  <Page Name=\"mail.page\" Order=\"2\" PackageName=\"mail\"/>"
                    u"  <PageGroup Name=\"more\"><Page Name=\"settings.page\" Order=\"1\" PackageName=\"s\"/></PageGroup>"
                    u"</PageGroup></Navigation>"
                    u"<DialogManager><DialogGroup>"
                    u"  <Dialog Name=\"confirm.dialog\" PackageName=\"c\"><ComponentReference Name=\"dialogItem\""
                    u"          TavraPath=\"dialogs.tvx\" Component=\"Confirm\"/></Dialog>"
                    u"  <DialogGroup Name=\"common\"><SimpleDialog Name=\"pick.dialog\" PackageName=\"p\">"
                    u"    <DialogItem Title=\"root\"><DialogItem Name=\"a\" Title=\"A\"><DialogItem Name=\"a1\"/></DialogItem>"
                    u"    <DialogItem Name=\"b\" Title=\"B\"/></DialogItem></SimpleDialog></DialogGroup>"
                    u"</DialogGroup></DialogManager>"),
              "");

    // The application makes the start movie absolute itself.
    EXPECT_EQ(Narrow(root.startMovie.ToString()), "trelin.tvx");
    // Children arrive type by type: navigation (3), dialog manager (5), preload images (10).
    ASSERT_EQ(root.registered.size(), 3u);
    // The image stands first in the document yet comes last here, because order by type beats
    // order in the text.
    EXPECT_EQ(root.registered[0].type, ConfigurationType::Navigation);
    EXPECT_EQ(root.registered[1].type, ConfigurationType::DialogManager);
    EXPECT_EQ(root.registered[2].type, ConfigurationType::PreloadImage);
    // The relative location comes out under the content directory, which is also where Apply wrote
    // trelin.xml.
    EXPECT_EQ(Narrow(root.preloads[0]->GetPath().ToString()), Narrow(BString(content.Path(u"images\\back.png"))));

    Trelin::PageGroup *group = root.navigation->GetTopLevelPageGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetLevel(), 0);
    Trelin::Page *home = group->FindPage(BString(u"home.page"));
    ASSERT_NE(home, nullptr);
    // The top-level group is named root, but its name stays out of the path.
    EXPECT_EQ(Narrow(home->GetPath().ToString()), "Trelin://home.page");
    EXPECT_EQ(home->GetOrder(), 1u);
    EXPECT_TRUE(home->IsDefault());
    EXPECT_EQ(Narrow(home->GetPackageName()), "home");
    EXPECT_EQ(Narrow(home->GetTitle()), "<home]]>");
    EXPECT_EQ(Narrow(home->GetExternalScriptPath().ToString()), Narrow(BString(content.Path(u"scripts\\home.lua"))));
    Trelin::ComponentReference *page = home->GetComponentReference(BString(u"page"));
    ASSERT_NE(page, nullptr);
    // Making the location absolute leaves the query, ?mode=full, on the end.
    EXPECT_EQ(Narrow(page->GetPath().ToString()), Narrow(BString(content.Path(u"pages\\home.tvx?mode=full"))));
    EXPECT_EQ(Narrow(page->GetComponentName()), "Home");
    EXPECT_TRUE(page->GetSmartComponent());
    // mail.page leaves out the optional attributes: Default then reads as false, and the script
    // location stays empty instead of turning into the content directory.
    EXPECT_FALSE(group->FindPage(BString(u"mail.page"))->IsDefault());
    EXPECT_EQ(Narrow(group->FindPage(BString(u"mail.page"))->GetExternalScriptPath().ToString()), "");

    Trelin::PageGroup *more = group->FindGroup(BString(u"more"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->GetLevel(), 1);
    EXPECT_EQ(Narrow(more->GetPath().ToString()), "Trelin://more");
    // Below the top level a group adds its name: more and settings.page are joined by a backslash
    // after the scheme.
    EXPECT_EQ(Narrow(more->FindPage(BString(u"settings.page"))->GetPath().ToString()), "Trelin://more\\settings.page");

    Trelin::DialogGroup *dialogs = root.dialogs->GetRootGroup();
    ASSERT_NE(dialogs, nullptr);
    Trelin::Dialog *confirm = dialogs->FindDialog(BString(u"confirm.dialog"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->GetType(), Trelin::DialogType::Custom);
    EXPECT_EQ(Narrow(confirm->GetPath().ToString()), "confirm.dialog");
    EXPECT_NE(confirm->GetComponentReference(BString(u"dialogItem")), nullptr);
    Trelin::Dialog *pick = dialogs->FindGroup(BString(u"common"))->FindDialog(BString(u"pick.dialog"));
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->GetType(), Trelin::DialogType::Simple);
    EXPECT_EQ(Narrow(pick->GetPath().ToString()), "common\\pick.dialog");
    Trelin::DialogItem *tree = root.dialogs->GetDialogTree(pick);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Narrow(tree->GetTitle()), "root");
    ASSERT_TRUE(tree->GetHasChildren());
    // Only direct children count: a and b make 2, while a1 belongs to a.
    ASSERT_EQ(tree->GetChildren()->GetCount(), 2);
    const Trelin::DialogItem *a = tree->GetChildren()->GetItem(0);
    EXPECT_EQ(Narrow(a->GetName()), "a");
    EXPECT_EQ(Narrow(a->GetTitle()), "A");
    EXPECT_TRUE(a->GetHasChildren());
    const Trelin::DialogItem *b = tree->GetChildren()->GetItem(1);
    EXPECT_FALSE(b->GetHasChildren());
    // An item without children has a null collection, not an empty one, so callers check
    // GetHasChildren or the pointer before using it.
    EXPECT_EQ(b->GetChildren(), nullptr);
    // confirm is a Dialog with a component and no item tree, so asking for one must throw.
    // ADD_FAILURE is reached only if the call returns normally.
    try {
        root.dialogs->GetDialogTree(confirm);
        ADD_FAILURE() << "a custom dialog has no tree";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "Dialog passed is not a SimpleDialog.");
    }
}

TEST_F(ConfigurationTest, UnreadableDocumentsAreNotLoaded)
{
    struct Case {
        const char *what;
        std::string bytes;
    };
    // The same text is used without its mark, where it must fail, and again at the end, where it
    // must load, so only the mark makes the difference.
    const std::u16string good = u"<Trelin TavraPath=\"x.tvx\"/>";
    const Case cases[] = {
        {"no byte-order mark", testsupport::Utf16Le(good, false)},
        {"not well formed", testsupport::Utf16Le(u"<Trelin TavraPath=\"x.tvx\">")},
        {"no root element", testsupport::Utf16Le(u"   ")},
        {"empty", ""},
    };
    for (const Case &c : cases) {
        const std::u16string path = content.WriteBytes(u"bad.xml", c.bytes);
        Trelin::ConfigurationLoader loader;
        EXPECT_FALSE(loader.Load(lodrin::URL(BString(path)))) << c.what;
    }
    Trelin::ConfigurationLoader loader;
    EXPECT_FALSE(loader.Load(lodrin::URL(BString(content.Path(u"missing.xml")))));
    EXPECT_TRUE(loader.Load(lodrin::URL(BString(content.Write(u"good.xml", good)))));
}

TEST_F(ConfigurationTest, MissingRequiredAttributesStopTheLoad)
{
    // A null rootAttributes stands for the usual root with a TavraPath; an empty one means a root
    // with no attributes at all. The two cannot be swapped.
    struct Case {
        const char16_t *body;
        const char16_t *rootAttributes;
    };
    // What the rows lack, in turn: a root TavraPath, a non-empty one, a page's Order, a numeric
    // one, its PackageName, a reference's TavraPath, its Component, an image's Path; the two
    // dialogs at the end carry nothing but a Name.
    const Case cases[] = {
        {u"", u""},
        {u"", u" TavraPath=\"\""},
        {u"<Navigation><PageGroup><Page Name=\"p\" PackageName=\"x\"/></PageGroup></Navigation>", nullptr},
        {u"<Navigation><PageGroup><Page Name=\"p\" Order=\"abc\" PackageName=\"x\"/></PageGroup></Navigation>", nullptr},
        {u"<Navigation><PageGroup><Page Name=\"p\" Order=\"1\"/></PageGroup></Navigation>", nullptr},
        {u"<Navigation><PageGroup><Page Name=\"p\" Order=\"1\" PackageName=\"x\">"
         u"<ComponentReference Name=\"page\" Component=\"C\"/></Page></PageGroup></Navigation>",
         nullptr},
        {u"<Navigation><PageGroup><Page Name=\"p\" Order=\"1\" PackageName=\"x\">"
         u"<ComponentReference Name=\"page\" TavraPath=\"p.tvx\"/></Page></PageGroup></Navigation>",
         nullptr},
        {u"<PreloadImage/>", nullptr},
        {u"<DialogManager><DialogGroup><Dialog Name=\"d\"/></DialogGroup></DialogManager>", nullptr},
        {u"<DialogManager><DialogGroup><SimpleDialog Name=\"d\"/></DialogGroup></DialogManager>", nullptr},
    };
    for (const Case &c : cases) {
        // A new root for each case, as children read before the throw may already sit in it.
        Root fresh;
        const std::u16string attributes = c.rootAttributes ? c.rootAttributes : u" TavraPath=\"t.tvx\"";
        const std::u16string path = content.Write(u"trelin.xml", u"<Trelin" + attributes + u">" + c.body + u"</Trelin>");
        Trelin::ConfigurationLoader loader;
        // The document itself is well formed, so the failure has to come from Deserialize.
        ASSERT_TRUE(loader.Load(lodrin::URL(BString(path))));
        try {
            loader.Deserialize(fresh);
            ADD_FAILURE() << "loaded: " << std::string(c.body, c.body + std::char_traits<char16_t>::length(c.body));
        } catch (const std::runtime_error &error) {
            // One text serves every case; it does not say which attribute was at fault.
            EXPECT_STREQ(error.what(), "deserialization error");
        }
    }
}

TEST_F(ConfigurationTest, AttributeValuesFollowTheirTypes)
{
    // The pages stand directly under the root, so Root::Register keeps them in pages without a
    // navigation around them.
    ASSERT_EQ(Apply(u"<Page Name=\"a\" Order=\"3\" PackageName=\"x\" Visibility=\"false\">"
                    u"  <ComponentReference Name=\"caps\" TavraPath=\"a.tvx\" Component=\"A\" SmartComponent=\"TRUE\"/>"
                    u"  <ComponentReference Name=\"yes\" TavraPath=\"a.tvx\" Component=\"A\" SmartComponent=\"yes\"/>"
                    u"  <ComponentReference Name=\"none\" TavraPath=\"a.tvx\" Component=\"A\"/>"
                    u"</Page>"
                    u"<Page Name=\"b\" Order=\"-0\" PackageName=\"\" Default=\"True\" name=\"other\"/>"),
              "");
    ASSERT_EQ(root.pages.size(), 2u);
    Trelin::Page &a = *root.pages[0];
    EXPECT_EQ(a.GetOrder(), 3u);
    // Without a stored visibility applied, the document's value holds.
    EXPECT_FALSE(a.GetVisibility());
    // Letter case does not matter for true: TRUE here and True on page b both count. The value
    // yes, like a missing attribute, reads as false and raises no error.
    EXPECT_TRUE(a.GetComponentReference(BString(u"caps"))->GetSmartComponent());
    EXPECT_FALSE(a.GetComponentReference(BString(u"yes"))->GetSmartComponent());
    EXPECT_FALSE(a.GetComponentReference(BString(u"none"))->GetSmartComponent());
    // Order -0 is taken as a number, where abc in the test above stops the load.
    Trelin::Page &b = *root.pages[1];
    EXPECT_TRUE(b.GetVisibility());
    EXPECT_TRUE(b.IsDefault());
    // PackageName has to be present but may be empty, unlike the root's TavraPath, for which an
    // empty value stops the load.
    EXPECT_EQ(Narrow(b.GetPackageName()), "");
    // Attribute names are exact: "name" is not "Name".
    EXPECT_EQ(root.registered[1].name, "b");
}

TEST_F(ConfigurationTest, ChildrenArriveTypeByTypeInDocumentOrder)
{
    // The text runs image, group, page, unknown element, page, application. The unknown element
    // and the nested Application are passed over without an error and never reach Register.
    ASSERT_EQ(Apply(u"<PreloadImage Name=\"i\" Path=\"\\img.png\"/><PageGroup Name=\"g\"/>"
                    u"<Page Name=\"p1\" Order=\"1\" PackageName=\"x\"/><Unknown/><Page Name=\"p2\" Order=\"2\" PackageName=\"x\"/>"
                    u"<Application TavraPath=\"nested.tvx\"/>"),
              "");
    const std::vector<Root::Registration> expected = {
        {ConfigurationType::Page, "p1"},
        {ConfigurationType::Page, "p2"},
        {ConfigurationType::PageGroup, "g"},
        {ConfigurationType::PreloadImage, "i"},
    };
    // Vectors are equal only with the same length, so an extra registration would fail too. The
    // group is listed here although Root destroys it on arrival.
    EXPECT_EQ(root.registered, expected);
    // An absolute location stays as written.
    EXPECT_EQ(Narrow(root.preloads[0]->GetPath().ToString()), "\\img.png");
}

TEST_F(ConfigurationTest, NamesAreKeptOncePerParent)
{
    // Two rules meet here: a repeated name drops the newcomer, while a repeated Order replaces the
    // earlier page in the order index.
    ASSERT_EQ(Apply(u"<Navigation><PageGroup Name=\"first\"/><PageGroup Name=\"second\">"
                    u"  <Page Name=\"same\" Order=\"1\" PackageName=\"kept\"/>"
                    u"  <Page Name=\"same\" Order=\"5\" PackageName=\"dropped\"/>"
                    u"  <Page Name=\"x\" Order=\"2\" PackageName=\"early\"/>"
                    u"  <Page Name=\"y\" Order=\"2\" PackageName=\"late\"/>"
                    u"  <PageGroup Name=\"g\"><Page Name=\"one\" Order=\"1\" PackageName=\"a\"/></PageGroup>"
                    u"  <PageGroup Name=\"g\"/>"
                    u"</PageGroup></Navigation>"),
              "");
    Trelin::PageGroup *group = root.navigation->GetTopLevelPageGroup();
    ASSERT_NE(group, nullptr);
    // The second group of the navigation is its root.
    ASSERT_NE(group->FindPage(BString(u"same")), nullptr);
    EXPECT_EQ(Narrow(group->FindPage(BString(u"same"))->GetPackageName()), "kept");
    // The discarded page entered neither index.
    EXPECT_EQ(group->GetPagesByOrder().count(5), 0u);
    // Both pages of one order stay reachable by name; the order index holds the later.
    EXPECT_NE(group->FindPage(BString(u"x")), nullptr);
    EXPECT_EQ(Narrow(group->GetPagesByOrder().at(2)->GetPackageName()), "late");
    ASSERT_NE(group->FindGroup(BString(u"g")), nullptr);
    // The page one sits only in the first group g; finding it shows that the empty second g did
    // not replace it.
    EXPECT_NE(group->FindGroup(BString(u"g"))->FindPage(BString(u"one")), nullptr);
}

} // namespace
