// The icon loader's thread: requests delivered on the UI thread, the cache shared
// by requests for one path, bounded to 50 icons and emptied of idle ones, requesters
// whose script value went away dropped without an event, and a clean stop.
#include "services/launcher/AsyncIconLoader.h"
#include "services/launcher/IconLoader.h"
#include "tests/services/launcher/LauncherFixture.h"

#include "platform/clock/Clock.h"
#include "platform/process/ThreadPriority.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <string>

namespace {

using namespace Qxv::Services::Launcher;
using Bstrlib::BString;
using namespace std::chrono_literals;

std::atomic<int> g_destroyed{0};

class Requester : public AsyncIconLoader {
public:
    Requester() { OnComplete.Connect(this, &Requester::Completed); }
    ~Requester() override { ++g_destroyed; }
    void Completed(lodrin::SwigScriptObject object, bool present)
    {
        EXPECT_EQ(object.object, static_cast<void *>(this));
        EXPECT_EQ(object.owned, 0);
        results.push_back(present);
    }
    std::vector<bool> results;
};

using RequesterPtr = boost::intrusive_ptr<Requester>;

class IconLoaderTest : public launchertest::LauncherFixture {
protected:
    void SetUp() override
    {
        g_destroyed = 0;
        WriteIco("Windows/calc.ico", 0x00C000, 4);
        root.Write("Windows/calc.exe", "");
        for (int i = 0; i <= 50; ++i)
            root.Write("Windows/Programs/p" + std::to_string(i) + ".exe", "");
    }
    void TearDown() override { platform::clock::SetFake(false); }

    static BString Program(int i)
    {
        const std::string number = std::to_string(i);
        return BString(u"\\Windows\\Programs\\p" + std::u16string(number.begin(), number.end()) + u".exe");
    }

    bool Delivered(const RequesterPtr &requester, std::size_t count)
    {
        return ui.RunUntil([&] { return requester->results.size() >= count; });
    }
};

TEST_F(IconLoaderTest, RequestsForOnePathShareTheCachedImage)
{
    IconLoader loader;
    RequesterPtr first(new Requester), second(new Requester);
    EXPECT_EQ(first->GetPriority(), Trelin::IO::TaskPriority::AboveNormal);
    ASSERT_TRUE(first->BeginLoadIcon(loader, BString(u"\\Windows\\calc.exe")));
    ASSERT_TRUE(Delivered(first, 1));
    ASSERT_TRUE(second->BeginLoadIcon(loader, BString(u"\\Windows\\calc.exe")));
    ASSERT_TRUE(Delivered(second, 1));
    EXPECT_EQ(first->results, std::vector<bool>{true});
    EXPECT_EQ(second->results, std::vector<bool>{true});
    ASSERT_TRUE(first->GetImage());
    EXPECT_EQ(first->GetImage(), second->GetImage());
    EXPECT_EQ(first->GetImage()->GetWidth(), 32);
    EXPECT_EQ(loader.CacheSize(), 1u);

    // A reused requester reports again; paths differing in case are other entries.
    ASSERT_TRUE(first->BeginLoadIcon(loader, BString(u"\\WINDOWS\\CALC.EXE")));
    ASSERT_TRUE(Delivered(first, 2));
    EXPECT_EQ(loader.CacheSize(), 2u);
}

TEST_F(IconLoaderTest, AMissingFileReportsNoImageAndCachesNothing)
{
    IconLoader loader;
    RequesterPtr requester(new Requester);
    requester->BeginLoadIcon(loader, BString(u"\\Windows\\none.exe"));
    ASSERT_TRUE(Delivered(requester, 1));
    EXPECT_EQ(requester->results, std::vector<bool>{false});
    EXPECT_EQ(loader.CacheSize(), 0u);
    // An image from an earlier request still counts.
    requester->BeginLoadIcon(loader, BString(u"\\Windows\\calc.exe"));
    requester->BeginLoadIcon(loader, BString(u"\\Windows\\none.exe"));
    ASSERT_TRUE(Delivered(requester, 3));
    EXPECT_EQ(requester->results, (std::vector<bool>{false, true, true}));
}

TEST_F(IconLoaderTest, TheFiftyFirstPathEvictsTheLeastRecentlyUsed)
{
    platform::clock::SetFake(true);
    IconLoader loader;
    RequesterPtr requester(new Requester);
    std::size_t requests = 0;
    auto request = [&](int i) {
        platform::clock::AdvanceFake(1'000'000); // one millisecond between uses
        requester->BeginLoadIcon(loader, Program(i));
        return Delivered(requester, ++requests);
    };
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(request(i));
    // Using the first again makes the second the oldest.
    ASSERT_TRUE(request(0));
    EXPECT_EQ(loader.CacheSize(), IconLoader::kMaxCacheEntries);
    ASSERT_TRUE(request(50));
    EXPECT_EQ(loader.CacheSize(), IconLoader::kMaxCacheEntries);
    EXPECT_TRUE(loader.IsCached(Program(0)));
    EXPECT_FALSE(loader.IsCached(Program(1)));
    EXPECT_TRUE(loader.IsCached(Program(50)));
}

TEST_F(IconLoaderTest, IdleIconsGoAfterTwoMinutesWhenTheWorkerWakes)
{
    platform::clock::SetFake(true);
    IconLoader loader(5ms);
    RequesterPtr requester(new Requester);
    requester->BeginLoadIcon(loader, BString(u"\\Windows\\calc.exe"));
    ASSERT_TRUE(Delivered(requester, 1));
    // A pass that began before the clock moved may still see the old time: the
    // second pass after a look at the count began after the move.
    auto twoPassesFromNow = [&loader] {
        const std::size_t now = loader.WaitForIdlePasses(~std::size_t(0) - 1, 0ms);
        loader.WaitForIdlePasses(now + 1, 10s);
    };
    platform::clock::AdvanceFake(119'000'000'000LL);
    twoPassesFromNow();
    EXPECT_EQ(loader.CacheSize(), 1u);
    platform::clock::AdvanceFake(2'000'000'000LL);
    // The worker wakes while it holds icons: within two passes the icon is gone, and
    // then it sleeps until asked.
    std::size_t passes = loader.WaitForIdlePasses(~std::size_t(0) - 1, 0ms);
    for (int i = 0; i < 2 && loader.CacheSize() != 0; ++i)
        passes = loader.WaitForIdlePasses(passes, 10s);
    EXPECT_EQ(loader.CacheSize(), 0u);
}

TEST_F(IconLoaderTest, ARequesterNobodyHoldsIsDroppedAtDeliveryWithoutAnEvent)
{
    IconLoader loader;
    RequesterPtr watcher(new Requester);
    {
        RequesterPtr orphan(new Requester);
        orphan->BeginLoadIcon(loader, BString(u"\\Windows\\calc.exe"));
    }
    watcher->BeginLoadIcon(loader, BString(u"\\Windows\\calc.exe"));
    // Deliveries come in order: once the watcher's is in, the orphan's was handled.
    ASSERT_TRUE(Delivered(watcher, 1));
    EXPECT_EQ(g_destroyed, 1);
}

TEST_F(IconLoaderTest, StoppingWithRequestsPendingReleasesThem)
{
    {
        IconLoader loader;
        for (int i = 0; i < 20; ++i) {
            RequesterPtr requester(new Requester);
            requester->BeginLoadIcon(loader, Program(i));
        }
    }
    // Whatever the worker had posted was cancelled with its references.
    ui.Get().ProcessAll();
    EXPECT_EQ(g_destroyed, 20);
}

} // namespace
