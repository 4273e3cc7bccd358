// The six launch item generators from Lua. All kinds go through the same steps
// on a collection of the launcher's own kind and must answer alike; the managers'
// reads then rebuild generators and leave records that scripts hold intact.
#include "foundation/SwigBinding.h"
#include "services/launcher/LaunchItemGenerators.h"
#include "services/launcher/LaunchManagers.h"
#include "tavra/include/Group.h"
#include "tavra/include/Movie.h"
#include "tests/support/TraceCollector.h"
#include "tests/swig/launcher/LauncherScriptFixture.h"
#include "tests/tavra/lists/ListFixtures.h"
#include "tests/tavra/seqlists/ListPageMovie.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Qxv::Services::Launcher;
using lodrin::swig::Type;

class LaunchGeneratorTest : public launcherscript::LauncherScriptTest {
protected:
    void SetUp() override
    {
        LauncherScriptTest::SetUp();
        testsupport::MovieDocumentWriter::WriteFile(root.Path() + "/listpage.tavra",
                                                    testsupport::MovieDocumentWriter::Write(listpage::Document()));
        movie = new tavra::Movie;
        ASSERT_TRUE(movie->Load(u"\\listpage.tavra", u"en-US"));
        s.Set("movie", movie.get(), Type<tavra::Movie>::descriptor);
        s.Set("stranger", static_cast<tavra::Asset *>(&stranger), Type<tavra::Asset>::descriptor);
        testsupport::g_traces.clear();
        tavra::Debug::OnTrace.Connect(&testsupport::CollectTrace);
    }
    void TearDown() override
    {
        s.Run("gen, col, kept, first, created = nil, nil, nil, nil, nil");
        s.Collect();
        tavra::Debug::OnTrace.Disconnect(&testsupport::CollectTrace);
    }

    // The script's generator "gen" of the item kind, hosted by a fake list view.
    template <class Item>
    tavra::ItemGeneratorBase<Item> *Hosted(liststest::FakeHost &host)
    {
        void *object = nullptr;
        lua_getglobal(s.L, "gen");
        EXPECT_TRUE(lodrin::swig::ConvertPointer(s.L, -1, &object, Type<tavra::ItemGeneratorBase<Item>>::descriptor));
        lua_pop(s.L, 1);
        auto *generator = static_cast<tavra::ItemGeneratorBase<Item> *>(object);
        if (generator)
            generator->Initialize(&host, host.GetPlatform(), host.GetLibrary());
        return generator;
    }

    // Runs the same steps for one kind on a list it owns; returns what was seen.
    template <class Item>
    std::string Exercise(const char *library, const char *collectionClass)
    {
        auto list = std::make_shared<LaunchList<Item>>();
        for (const char16_t *name : {u"A", u"B", u"C"}) {
            Item item;
            item.SetName(Bstrlib::BString(name));
            item.SetIndex(int(list->items->size()));
            list->items->push_back(item);
        }
        boost::intrusive_ptr<LICollection<Item>> collection(new LICollection<Item>(list));
        s.Set("col", collection.get(), Type<LICollection<Item>>::descriptor);
        std::string seen;
        auto note = [&](const std::string &what) { seen += what + ";"; };
        note(s.Run(std::string("gen = ") + library + "(col, movie, 'listpage', 1)\n" + R"(
            created = {}
            gen.ItemCreated:connect(function(record, item)
                created[#created + 1] = record:GetName() .. ':' .. swig_type(item)
            end)
        )"));
        note(s.Eval("swig_type(col)") == std::string("Qxv::Services::Launcher::LICollection<Qxv::Services::Launcher::") +
                                             collectionClass + " > *"
                 ? "typed"
                 : "wrong type " + s.Eval("swig_type(col)"));

        liststest::FakeHost host;
        tavra::ItemGeneratorBase<Item> *generator = Hosted<Item>(host);
        if (!generator)
            return "no generator";
        generator->RealizeItems(0, generator->GetCount());
        note(s.Eval("table.concat(created, ',')"));
        // Records are the stored ones: a change shows through the collection.
        note(s.Eval("swig_equals(gen:GetData(0), col:GetItem(0))"));
        s.Run("gen:GetData(1):SetName('Changed')");
        note(s.Eval("col:GetItem(1):GetName()"));
        note(s.Eval("gen:GetData(-1)") + "," + s.Eval("gen:GetData(3)") + "," + s.Eval("gen:GetDataForItem(stranger)"));

        // The asset of a realized item leads back to its record.
        std::vector<tavra::Node *> nodes = host.GetHostObject()->GetChildren();
        if (nodes.size() == 3) {
            s.Set("realized", static_cast<tavra::Asset *>(nodes[2]), Type<tavra::Asset>::descriptor);
            note(s.Eval("gen:GetDataForItem(realized):GetName()"));
        } else {
            note("hosted " + std::to_string(nodes.size()));
        }

        // A read that replaces the list keeps a held record on the old one and
        // rebuilds the generator from the new one.
        s.Run("kept = gen:GetData(0)");
        {
            auto fresh = std::make_shared<std::vector<Item>>(1);
            (*fresh)[0].SetName(Bstrlib::BString(u"D"));
            list->items = fresh;
            collection->CollectionReset.invoke();
        }
        s.Collect();
        generator->RealizeItems(0, generator->GetCount());
        note(std::to_string(generator->GetCount()) + " " + s.Eval("kept:GetName()") + " " +
             s.Eval("gen:GetData(0):GetName()"));

        // With a head item, position 0 is the head: no record, and no assertion.
        note(s.Run("gen:SetHeadItemComponent(movie, 'listpage', 1)"));
        note(s.Eval("gen:GetData(0)") + " " + s.Eval("gen:GetData(1):GetName()"));
        note(s.Eval("swig_equals(gen.Collection, col)"));
        // Without a collection only the head item is left.
        s.Run("gen:SetCollectionSwig(nil)");
        note(std::to_string(generator->GetCount()) + " " + s.Eval("gen.Collection"));

        generator->Reset();
        generator->Finalize();
        s.Run("gen, col, kept = nil, nil, nil");
        s.Collect();
        return seen;
    }

    boost::intrusive_ptr<tavra::Movie> movie;
    tavra::Group stranger;
};

TEST_F(LaunchGeneratorTest, AllKindsAnswerAlikeUnderTheSameCollectionEvents)
{
    const std::string expected =
        ";typed;A:tavra::IListItem *,B:tavra::IListItem *,C:tavra::IListItem *;true;Changed;nil,nil,nil;C;"
        "1 A D;;nil D;true;1 nil;";
    EXPECT_EQ(Exercise<ProgramItem>("ProgramLibraryGenerator", "ProgramItem"), expected);
    EXPECT_EQ(Exercise<ProgramFolderItem>("ProgramFolderLibraryGenerator", "ProgramFolderItem"), expected);
    EXPECT_EQ(Exercise<TrelinItem>("TrelinLibraryGenerator", "TrelinItem"), expected);
    EXPECT_EQ(Exercise<OperatorItem>("OperatorLibraryGenerator", "OperatorItem"), expected);
    EXPECT_EQ(Exercise<PhoneItem>("PhoneLibraryGenerator", "PhoneItem"), expected);
    EXPECT_EQ(Exercise<CompositeItem>("CompositeLibraryGenerator", "CompositeItem"), expected);
    for (const std::u16string &trace : testsupport::g_traces)
        EXPECT_EQ(trace.find(u"Index > 0"), std::u16string::npos);
}

TEST_F(LaunchGeneratorTest, ConstructorArgumentsAreChecked)
{
    const std::string made = s.Run(R"(
        col = ProgramManager_Instance():GetLaunchItems()
        gen = ProgramLibraryGenerator(col, movie, 'listpage', 1)
        empty = ProgramLibraryGenerator(nil, movie, '', 1)
        first = swig_type(gen) .. '|' .. tostring(empty.Collection)
    )");
    ASSERT_EQ(made, "");
    EXPECT_EQ(s.Eval("first"), "tavra::LibraryGenerator<Qxv::Services::Launcher::ProgramItem > *|nil");
    // A collection of another kind, and a missing movie, are wrong arguments.
    EXPECT_NE(s.Run("ProgramLibraryGenerator(CompositeManager_Instance():GetLaunchItems(), movie, 'listpage', 1)")
                  .find("Invalid argument 1"),
              std::string::npos);
    EXPECT_NE(s.Run("ProgramLibraryGenerator(col, nil, 'listpage', 1)").find("Invalid argument 2"), std::string::npos);
    EXPECT_NE(s.Run("gen:SetCollectionSwig(CompositeManager_Instance():GetLaunchItems())").find("Invalid argument 2"),
              std::string::npos);
    s.Run("empty = nil");
}

// Through the managers: a read fires CollectionReset on every collection handed
// out before, so each generator shows the new list, while records the script
// kept from the earlier read still answer.
TEST_F(LaunchGeneratorTest, AManagerReadRebuildsEveryGeneratorAndKeepsHeldRecords)
{
    SetEntry(launcherscript::kCompositeKey, u"0", u"\\a.lnk", u"A");
    SetEntry(launcherscript::kCompositeKey, u"1", u"\\b.lnk", u"B");
    ASSERT_EQ(s.Run(R"(
        manager = CompositeManager_Instance()
        col = manager:GetLaunchItems()
        gen = CompositeLibraryGenerator(col, movie, 'listpage', 1)
        other = CompositeLibraryGenerator(manager:GetLaunchItems(), movie, 'listpage', 1)
        kept = gen:GetData(1)
        fromCollection = col:GetItem(0)
    )"),
              "");
    liststest::FakeHost host;
    auto *generator = Hosted<CompositeItem>(host);
    ASSERT_TRUE(generator);
    generator->RealizeItems(0, generator->GetCount());
    ASSERT_EQ(host.HostedCount(), 2u);

    SetEntry(launcherscript::kCompositeKey, u"0", u"\\z.lnk", u"Z");
    ASSERT_EQ(s.Run("again = manager:GetLaunchItems()"), "");
    s.Collect();
    EXPECT_EQ(s.Eval("kept:GetName() .. kept:GetPath()"), "B\\b.lnk");
    EXPECT_EQ(s.Eval("fromCollection:GetName()"), "A");
    EXPECT_EQ(s.Eval("gen:GetData(0):GetName() .. other:GetData(0):GetName() .. col:GetItem(0):GetName()"), "ZZZ");
    // The rebuild dropped the old list items; realizing again makes them afresh.
    generator->RealizeItems(0, generator->GetCount());
    EXPECT_EQ(host.HostedCount(), 2u);
    generator->Reset();
    generator->Finalize();
    s.Run("gen, other, kept, fromCollection, col, again = nil, nil, nil, nil, nil, nil");
}

} // namespace
