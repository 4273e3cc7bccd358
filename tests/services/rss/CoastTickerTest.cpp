// The third ticker library of our own, under either library's name: each library
// reader takes it, reads its fields only within their bytes (its last headline
// leaves no NUL in them), opens its entries, and keeps the last entry when its
// fetch fails.
#include "platform/process/Module.h"
#include "services/rss/RSSReaderBase.h"
#include "services/rss/RSSReader_API.h"
#include "services/rss/RSSReader_API_ZEV.h"
#include "tests/services/rss/TickerFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace Qxv::Services::RSSReader;
using tickertest::ManualTimers;
using tickertest::TickerTest;

const std::u16string kFullTitle = u"Tide tables " + std::u16string(255 - 12, u'x');

template <class Function>
Function Export(const char16_t *library, const char *name)
{
    auto module = platform::process::Module::Loaded(library);
    return module ? reinterpret_cast<Function>(module->Symbol(name)) : nullptr;
}

TEST_F(TickerTest, RegionalReaderTakesTheCoastLibraryAndStopsAtEachFieldsEnd)
{
    InstallLibrary(TRELIN_COAST_TICKER, "libvarnodcddll.so");
    setenv("TRELIN_TICKER_SPEED", "25", 1);
    RSSReaderBase<RSSReader_API> reader;
    ASSERT_TRUE(reader.Init());
    reader.Start();

    struct Expected {
        std::u16string title;
        std::u16string summary;
        std::u16string image;
        int red;
    };
    const Expected entries[] = {
        {u"Lighthouse", u"The north light shines again after repairs", u"\\Windows\\ticker\\light.png", 0},
        {u"Gale", u"Small craft warning until Sunday", u"\\Windows\\ticker\\gale.png", 1},
        // The title fills its 255 bytes: the image path that follows it is not read into it.
        {kFullTitle, u"Spring tides this week", u"\\Windows\\ticker\\tide.png", 0},
    };
    for (const Expected &entry : entries) {
        ManualTimers::ElapseAll();
        const RSSInfo &info = reader.GetInfo();
        EXPECT_EQ(info.strTitle.view(), entry.title);
        EXPECT_EQ(info.strDescription.view(), entry.summary);
        EXPECT_EQ(info.strImagePath.view(), entry.image);
        EXPECT_EQ(info.IsRed, entry.red);
        EXPECT_EQ(info.iScrollTime, 4);
        EXPECT_EQ(ManualTimers::OnlyInterval(), 6000u);
    }

    // The launch text fills its field too; the library gets exactly its 255 bytes.
    reader.Launch();
    auto lastLaunch = Export<const char *(*)()>(RSSReader_API::kLibrary, "CoastTickerLastLaunch");
    ASSERT_NE(lastLaunch, nullptr);
    EXPECT_EQ(std::string(lastLaunch()), "Tide tables " + std::string(255 - 12, 'x'));
}

TEST_F(TickerTest, VendorReaderTakesTheCoastLibraryAndOpensByItsIds)
{
    InstallLibrary(TRELIN_COAST_TICKER, "libmProRssInterface.so");
    RSSReaderBase<RSSReader_API_ZEV> reader;
    ASSERT_TRUE(reader.Init());
    reader.Start();
    auto lastDetail = Export<std::int32_t (*)()>(RSSReader_API_ZEV::kLibrary, "CoastTickerLastDetail");
    ASSERT_NE(lastDetail, nullptr);

    const std::u16string titles[] = {u"Lighthouse", u"Gale", kFullTitle};
    const std::u16string other[] = {u"coast", u"urgent", u"coast"};
    for (int i = 0; i < 3; ++i) {
        ManualTimers::ElapseAll();
        EXPECT_EQ(reader.GetInfo().strTitle.view(), titles[i]) << i;
        EXPECT_EQ(reader.GetInfo().strOtherInfo.view(), other[i]) << i;
        reader.Launch();
        EXPECT_EQ(lastDetail(), 100 + i) << i;
    }

    // Failing: the entry stays, the entry id is forgotten.
    setenv("TRELIN_TICKER_FAIL", "1", 1);
    ManualTimers::ElapseAll();
    EXPECT_EQ(reader.GetInfo().strTitle.view(), kFullTitle);
    reader.Launch();
    EXPECT_EQ(lastDetail(), 0);
}

} // namespace
