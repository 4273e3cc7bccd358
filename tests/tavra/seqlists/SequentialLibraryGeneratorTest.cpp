// Sequential generators that make rows and headers from library characters, over
// the list page's movie and its library "listpage".
#include "tavra/include/Component.h"
#include "tavra/include/ComponentClipCharacter.h"
#include "tavra/include/Movie.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/tavra/seqlists/ListPageMovie.h"
#include "tests/tavra/seqlists/SeqListFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using seqtest::SeqListFixture;
using Library = tavra::SequentialLibraryGenerator<int>;

// Loads a small movie from a temporary folder and lets a generator build its rows and headers from
// that movie's library. SetUp writes and loads the document before anything else, MakeLibrary then
// creates and initialises the generator for one row id, and TearDown resets and finalises it.
// CharacterOf looks inside a made item to see which library character it came from.
class SequentialLibraryGeneratorTest : public ::testing::Test, public SeqListFixture {
protected:
    void SetUp() override
    {
        // The same file is written through its host path and loaded through its engine path, so
        // both must name the same folder.
        testsupport::MovieDocumentWriter::WriteFile(folder.HostPath("listpage.tavra"),
                                                    testsupport::MovieDocumentWriter::Write(listpage::Document()));
        movie = new tavra::Movie;
        ASSERT_TRUE(movie->Load(folder.EnginePath(u"listpage.tavra").c_str(), u"en-US"));
        Fill({0, 1, 10});
        host.root.SetDuration(12);
    }

    void TearDown() override
    {
        // The script test never calls MakeLibrary, so made may be null. Reset comes first and
        // Finalize only if still initialised, while the host and the movie are still there.
        if (made) {
            made->Reset();
            if (made->IsInitialized())
                made->Finalize();
        }
        made.reset();
    }

    Library &MakeLibrary(int rowId)
    {
        made = std::make_unique<Library>(data.get(), movie.get(), Bstrlib::BString(u"listpage"), rowId);
        made->Initialize(&host, &platformObject, library.get());
        return *made;
    }

    // Null can mean no item, a node that is no component, or a component without a character.
    // Tests that need to tell these apart check the item first.
    static const tavra::ComponentClipCharacter *CharacterOf(tavra::IListItem *item)
    {
        auto *component = item ? dynamic_cast<tavra::Component *>(item->GetNode()) : nullptr;
        return component && component->IsCharacterBound() ? component->GetCharacter() : nullptr;
    }

    testsupport::MovieDocumentFolder folder;
    boost::intrusive_ptr<tavra::Movie> movie;
    std::unique_ptr<Library> made;
};

TEST_F(SequentialLibraryGeneratorTest, RowsAndHeadersAreInstancesOfTheirCharacters)
{
    Library &g = MakeLibrary(1);
    g.ScriptGroupFunction.Connect(&log, &seqtest::TensChange);
    // A group function is not enough for this generator: it also needs a header component, which
    // the next call supplies.
    EXPECT_FALSE(g.CanCreateHeaders());
    g.SetHeaderComponent(movie.get(), Bstrlib::BString(u"listpage"), Bstrlib::BString(u"Header"));
    EXPECT_TRUE(g.CanCreateHeaders());
    g.SetStartIndex(0);
    while (g.MoveNextTail()) {
    }
    EXPECT_EQ(Describe(g), "H0 I0 I1 H10 I10");
    const tavra::ComponentClipCharacter *header = CharacterOf(g.GetItem(0));
    const tavra::ComponentClipCharacter *row = CharacterOf(g.GetItem(1));
    ASSERT_NE(header, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(header->GetName(), Bstrlib::BString(u"Header"));
    EXPECT_EQ(row->GetLibraryID(), 1);
    EXPECT_EQ(CharacterOf(g.GetItem(3)), header);
    // New items run as long as the list's own node.
    EXPECT_EQ(g.GetItem(1)->GetNode()->GetDuration(), 12);
    // Items were requested for entries 0, 1 and 3 only; the other two entries of the run have
    // none.
    EXPECT_EQ(host.hosted, 3);  // only the entries asked for

    // By id as well.
    g.SetHeaderComponent(movie.get(), Bstrlib::BString(u"listpage"), 3);
    // A new run is started so that the header is made afresh from the character with id 3.
    g.SetStartIndex(0);
    EXPECT_EQ(CharacterOf(g.GetItem(0))->GetLibraryID(), 3);
}

TEST_F(SequentialLibraryGeneratorTest, AMissingCharacterGivesItemsWithoutContentAndNoHeaders)
{
    CatchAsserts();
    Library &g = MakeLibrary(99);
    g.ScriptGroupFunction.Connect(&log, &seqtest::TensChange);
    g.SetHeaderComponent(movie.get(), Bstrlib::BString(u"listpage"), 98);
    EXPECT_FALSE(g.CanCreateHeaders());
    g.SetStartIndex(0);
    // The group function would put a header before 0, but character 98 does not exist, so the run
    // begins with the item itself.
    EXPECT_EQ(Describe(g), "I0");
    tavra::IListItem *item = g.GetItem(0);
    // Character 99 is missing too, yet an item is still made; it just has no character, and an
    // assertion is recorded.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(CharacterOf(item), nullptr);
    EXPECT_TRUE(Asserted(u"IsInitialized()"));
}

TEST_F(SequentialLibraryGeneratorTest, ScriptsMakeItemsOfAnyCharacter)
{
    // This generator is never initialised. Making a component needs only the movie, the library
    // name and the id, and the caller owns the result.
    tavra::LUASequentialGenerator<int> g(data.get());
    std::unique_ptr<tavra::IListItem> item(
        g.CreateComponentFromLibrary(movie.get(), Bstrlib::BString(u"listpage"), 12));
    ASSERT_NE(item, nullptr);
    ASSERT_NE(CharacterOf(item.get()), nullptr);
    EXPECT_EQ(CharacterOf(item.get())->GetName(), Bstrlib::BString(u"Row2"));
    EXPECT_EQ(item->GetNode()->GetParent(), nullptr);  // not hosted
    // It presents itself to scripts as the base generator.
    EXPECT_EQ(g.CreateScriptObject().type, tavra::SequentialItemGeneratorBase<int>::s_pvSwigType);
}

} // namespace
