/*
 * Loads an Opera bookmark file through favorites_svc and checks the records from Lua. The fixture
 * writes the file before any loader is made; a loader turns it into a collection, and a generator
 * serves that collection to a list page. Records are shared rather than copied out, so a change
 * made through one script variable shows through the collection.
 */
#include "foundation/SwigBinding.h"
#include "tavra/include/Movie.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/TempDeviceRoot.h"
#include "tests/tavra/seqlists/ListPageMovie.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using ::testing::HasSubstr;

class FavoritesModuleTest : public ::testing::Test {
protected:
    FavoritesModuleTest()
    {
        // One and Three stand at the top level and Two sits in the folder Work, which the single
        // dash closes. Two also has doubled equals signs, and its address must still read without
        // the extra one.
        std::ofstream(std::filesystem::path(root.Path()) / "bookmarks.adr", std::ios::binary)
            << "\xEF\xBB\xBFOpera Hotlist version 2.0\nOptions: encoding=utf8, version=3\n\n"
               "#URL\n\tID=1\n\tNAME=One\n\tURL=https://one.example/\n\n"
               "#FOLDER\n\tID=5\n\tNAME=Work\n\n"
               "#URL\n\tID==2\n\tNAME==Two\n\tURL==https://two.example/\n\n-\n\n"
               "#URL\n\tID=3\n\tNAME=Three\n\tURL=https://three.example/\n";
        EXPECT_EQ(s.Require("favorites_svc"), "");
    }

    testsupport::TempDeviceRoot root;
    TestUiDispatcher ui;
    testsupport::CoreScriptState s;
};

TEST_F(FavoritesModuleTest, LoadTakesNoneOneOrTwoArguments)
{
    ASSERT_EQ(s.Run("loader = OperaFavoriteLoader('\\\\bookmarks.adr')"), "");
    struct Case {
        const char *call;
        const char *count;
    };
    // Passing true drops the count from 3 to 2, matching the two records outside the folder. The
    // second argument limits the count, but a limit of 0 still lets one record through.
    const Case cases[] = {
        {"loader:Load()", "3"}, {"loader:Load(true)", "2"}, {"loader:Load(false, 2)", "2"}, {"loader:Load(true, 0)", "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s.Eval(std::string(c.call) + ":GetCount()"), c.count) << c.call;
    EXPECT_THAT(s.Run("loader:Load(false, 1, 2)"), HasSubstr("No matching function for overloaded 'WebFavoriteLoader_Load'"));
    // A missing file gives nil, not an empty collection, so scripts must test the result before
    // using it.
    EXPECT_EQ(s.Eval("OperaFavoriteLoader('\\\\missing.adr'):Load()"), "nil");
    EXPECT_EQ(s.Eval("loader:IsDataStaleSinceLoad()"), "false");
}

TEST_F(FavoritesModuleTest, RecordsAreChangedInPlaceAndOutOfRangeGivesNil)
{
    ASSERT_EQ(s.Run(R"(
        list = OperaFavoriteLoader('\\bookmarks.adr'):Load()
        second = list:GetItem(1)
        second.Name = 'Renamed'
        created = second.Created
    )"), "");
    EXPECT_EQ(s.Eval("list:GetItem(1).Name"), "Renamed");
    EXPECT_EQ(s.Eval("list:GetItem(1).Url"), "https://two.example/");
    EXPECT_EQ(s.Eval("list:GetItem(2).Id"), "3");
    EXPECT_EQ(s.Eval("list:GetItem(3)"), "nil");
    EXPECT_EQ(s.Eval("list:GetItem(-1)"), "nil");
    // A record keeps its collection alive after the script lets the collection go.
    EXPECT_EQ(s.Run("list = nil; collectgarbage()"), "");
    EXPECT_EQ(s.Eval("second.Name"), "Renamed");

    // The same record may be added twice, and each addition counts.
    ASSERT_EQ(s.Run("own = SimpleCollectionWebFavorite(); own:AddItem(second); own:AddItem(second)"), "");
    EXPECT_EQ(s.Eval("own:GetCount()"), "2");
    EXPECT_EQ(s.Eval("own:GetItem(0).Name"), "Renamed");
    // The collection itself is argument 1 in a colon call, which makes the nil record argument 2.
    EXPECT_THAT(s.Run("own:AddItem(nil)"), HasSubstr("Invalid argument 2"));
    EXPECT_THAT(s.Run("OperaFavoriteLoader('x').Load(nil)"), HasSubstr("Invalid argument 1"));
}

TEST_F(FavoritesModuleTest, GeneratorsServeTheRecordsAndNilOutOfRange)
{
    testsupport::MovieDocumentWriter::WriteFile(root.Path() + "/listpage.tavra",
                                                testsupport::MovieDocumentWriter::Write(listpage::Document()));
    boost::intrusive_ptr<tavra::Movie> movie(new tavra::Movie);
    ASSERT_TRUE(movie->Load(u"\\listpage.tavra", u"en-US"));
    s.Set("movie", movie.get(), lodrin::swig::Type<tavra::Movie>::descriptor);
    // The error names argument 2, so a nil collection gets past the check and only the missing
    // movie is refused.
    EXPECT_THAT(s.Run("LibraryGeneratorWebFavorite(nil, nil, 'listpage', 1)"), HasSubstr("Invalid argument 2"));
    ASSERT_EQ(s.Run(R"(
        list = OperaFavoriteLoader('\\bookmarks.adr'):Load()
        generator = LibraryGeneratorWebFavorite(list, movie, 'listpage', 1)
    )"), "");
    EXPECT_EQ(s.Eval("generator:GetData(0).Name"), "One");
    EXPECT_EQ(s.Eval("generator:GetData(2).Name"), "Three");
    EXPECT_EQ(s.Eval("generator:GetData(3)"), "nil");
    EXPECT_EQ(s.Eval("generator.Collection:GetItem(1).Name"), "Two");
    // The generator is collected here, while the local movie pointer still holds the movie it was
    // built with.
    EXPECT_EQ(s.Run("generator = nil; list = nil; collectgarbage()"), "");
}

} // namespace
