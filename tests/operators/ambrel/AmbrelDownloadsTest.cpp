/*
 * Checks how entries of the operator libraries are found by name, and how the downloads wrapper
 * turns the library's answers into categories, thumbnails and notices. The first test looks names
 * up directly, while the others go through a wrapper. A category is a plain value the caller
 * holds: GetNextThumbnail fills it in, and SetNextThumbnail moves the library on to another
 * thumbnail. The AmbrelDownloadsFails switch makes calls fail partway through a test, to show what
 * state survives. Expected texts, ids and counts repeat the library's own data, so the two must
 * change together.
 */
#include <gtest/gtest.h>

#include "operators/ambrel/AmbrelDownloadsWrapper.h"
#include "operators/ambrel/AmbrelLibraries.h"
#include "platform/process/Module.h"
#include "tests/operators/ambrel/AmbrelLibraryFixture.h"

using namespace Trelin::Operators::Ambrel;
using ambreltest::AmbrelFixture;

namespace {

class AmbrelDownloadsTest : public AmbrelFixture {};

TEST_F(AmbrelDownloadsTest, EveryOperatorNameHasAnEntryInOurLibraries)
{
    const char *downloads[] = {
        "??0AmbrelDownloads@@QAA@XZ", "??1AmbrelDownloads@@UAA@XZ", "?resetCategories@AmbrelDownloads@@QAAXXZ",
        "?getCategoryCount@AmbrelDownloads@@QAAHXZ", "?getNextCategory@AmbrelDownloads@@QAA_NPAPA_W0PAH@Z",
        "?launchCategory@AmbrelDownloads@@QAA_NH@Z", "?getNextThumbnail@AmbrelDownloads@@QAA_NHPAPA_W00PA_N@Z",
        "?setNextThumbnail@AmbrelDownloads@@QAA_NH@Z", "?actionCurrentThumbnail@AmbrelDownloads@@QAA_NH@Z",
        "?launchSettings@AmbrelDownloads@@QAA_NXZ", "?launchAbout@AmbrelDownloads@@QAA_NXZ",
        "?updateNow@AmbrelDownloads@@QAA_NXZ", "?newContentAvailable@AmbrelDownloads@@QAA_NXZ",
        "?acceptNewContent@AmbrelDownloads@@QAAXXZ"};
    auto library = platform::process::Module::Load(AmbrelLibraries::kDownloadsLibrary);
    ASSERT_TRUE(library);
    for (const char *name : downloads) {
        SCOPED_TRACE(name);
        // ExportedName translates the operator's name into the one our library exports, and Symbol
        // looks that up. The null check has to stop the test here, because the result is passed on
        // in the next line. Bind takes the operator's name itself.
        const char *exported = AmbrelLibraries::ExportedName(AmbrelLibraries::Library::Downloads, name);
        ASSERT_NE(exported, nullptr);
        EXPECT_NE(library->Symbol(exported), nullptr);
        EXPECT_NE(AmbrelLibraries::Bind(AmbrelLibraries::Library::Downloads, name), nullptr);
    }
    // A well-formed name that has no entry must answer null, so a caller can tell that it is
    // absent.
    EXPECT_EQ(AmbrelLibraries::Bind(AmbrelLibraries::Library::Downloads, "?noSuchEntry@AmbrelDownloads@@QAAXXZ"),
              nullptr);
    // Binding also works for another library, and for a name without decoration.
    EXPECT_NE(AmbrelLibraries::Bind(AmbrelLibraries::Library::Photos, "PAPIGetUploadStatus"), nullptr);
}

TEST_F(AmbrelDownloadsTest, CategoriesTakeTheSecondStringAsNameAndStartWithoutThumbnail)
{
    AmbrelDownloadsWrapper wrapper;
    EXPECT_EQ(wrapper.GetCategoryCount(), 3);
    auto categories = wrapper.GetCategories();
    ASSERT_TRUE(categories);
    ASSERT_EQ(categories->GetCount(), 3);
    // This refers to a record inside the collection, so the collection pointer must outlive it.
    const AmbrelCategory &first = *categories->GetItem(0);
    EXPECT_EQ(first.GetCategoryName(), u"Ring tones");
    EXPECT_EQ(first.GetCategoryIcon(), u"\\Windows\\ambrel\\tones.png");
    EXPECT_EQ(first.GetCategoryId(), 11);
    for (int i = 0; i < categories->GetCount(); ++i) {
        const AmbrelCategory &category = *categories->GetItem(i);
        EXPECT_EQ(category.GetThumbnailIcon(), u"");
        EXPECT_EQ(category.GetThumbnailTitle(), u"");
        EXPECT_EQ(category.GetThumbnailCopyright(), u"");
        EXPECT_FALSE(category.GetThubmnailIsNew());
    }
    // Asking again starts from the first category, not after the last.
    EXPECT_EQ(wrapper.GetCategories()->GetCount(), 3);
}

TEST_F(AmbrelDownloadsTest, ThumbnailsRotateAndAFailedAnswerLeavesTheCategoryAsItWas)
{
    AmbrelDownloadsWrapper wrapper;
    // A copy, because the collection returned here is a temporary that may be gone after this
    // statement. The calls below then fill in the test's own category.
    AmbrelCategory games = *wrapper.GetCategories()->GetItem(1);
    ASSERT_TRUE(wrapper.GetNextThumbnail(games));
    EXPECT_EQ(games.GetThumbnailTitle(), u"Tile Drift");
    EXPECT_EQ(games.GetThumbnailCopyright(), u"(c) Ornack Games");
    EXPECT_FALSE(games.GetThubmnailIsNew());
    // The step between the two reads changes the answer from Tile Drift to Orbit Run, and the new
    // mark from false to true.
    ASSERT_TRUE(wrapper.SetNextThumbnail(games));
    ASSERT_TRUE(wrapper.GetNextThumbnail(games));
    EXPECT_EQ(games.GetThumbnailTitle(), u"Orbit Run");
    EXPECT_EQ(games.GetThumbnailIcon(), u"\\Windows\\ambrel\\game2.png");
    EXPECT_TRUE(games.GetThubmnailIsNew());
    EXPECT_TRUE(wrapper.LaunchCurrentThumbnail(games));
    EXPECT_TRUE(wrapper.LaunchCategory(games));

    // The switch works on a wrapper already in use. The category still holds Orbit Run, so the
    // checks below would notice a field that was cleared or half replaced.
    ambreltest::SetFailing(u"AmbrelDownloadsFails", true);
    EXPECT_FALSE(wrapper.GetNextThumbnail(games));
    EXPECT_EQ(games.GetThumbnailTitle(), u"Orbit Run");
    EXPECT_EQ(games.GetThumbnailIcon(), u"\\Windows\\ambrel\\game2.png");
    EXPECT_EQ(games.GetThumbnailCopyright(), u"(c) Ornack Games");
    EXPECT_TRUE(games.GetThubmnailIsNew());
    // A failed count reads as zero, and the category list is still an object, only empty, so it
    // can be used without a null check.
    EXPECT_EQ(wrapper.GetCategoryCount(), 0);
    EXPECT_EQ(wrapper.GetCategories()->GetCount(), 0);
    EXPECT_FALSE(wrapper.UpdateNow());
    EXPECT_FALSE(wrapper.LaunchCategory(games));
}

TEST_F(AmbrelDownloadsTest, NewContentIsAcceptedOnlyAfterATrueAnswer)
{
    AmbrelDownloadsWrapper wrapper;
    ambreltest::SetFailing(u"AmbrelDownloadsFails", true);
    EXPECT_FALSE(wrapper.NewContentAvailable());
    ambreltest::SetFailing(u"AmbrelDownloadsFails", false);
    // The failed ask accepted nothing: the notice is still there, once.
    EXPECT_TRUE(wrapper.NewContentAvailable());
    EXPECT_FALSE(wrapper.NewContentAvailable());
    // Each wrapper has its own library object.
    AmbrelDownloadsWrapper other;
    EXPECT_TRUE(other.NewContentAvailable());
    EXPECT_TRUE(wrapper.LaunchSettings());
    EXPECT_TRUE(wrapper.LaunchAbout());
    EXPECT_TRUE(wrapper.UpdateNow());
}

TEST_F(AmbrelDownloadsTest, UnknownCategoryIsRefusedByTheLibrary)
{
    AmbrelDownloadsWrapper wrapper;
    // Built by hand with an id the library does not know. The wrapper must pass the refusal on as
    // false from all three calls, and the thumbnail title stays empty.
    AmbrelCategory unknown(u"Nothing", u"", 99);
    EXPECT_FALSE(wrapper.LaunchCategory(unknown));
    EXPECT_FALSE(wrapper.SetNextThumbnail(unknown));
    EXPECT_FALSE(wrapper.GetNextThumbnail(unknown));
    EXPECT_EQ(unknown.GetThumbnailTitle(), u"");
}

} // namespace
