// Background picture loading: pictures fitted for textures with their coordinates,
// large pictures scaled while decoding, one completion per run on the UI thread,
// cancelled runs silent, and tasks that outlive their owner until the run is done.
#include "services/io/AsyncImageFactoryLoader.h"
#include "services/io/AsyncImageLoader.h"
#include "tests/services/io/PictureFiles.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/TraceCollector.h"

#include "platform/imaging/ImagingFactory.h"
#include "platform/process/ThreadPriority.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

using namespace Trelin::IO;
using Bstrlib::BString;

// Counts destructor runs of Loader and EndProbe. SetUp puts it back to zero, so a test reads only
// its own deletions.
std::atomic<int> g_destroyed{0};

struct Completions {
    std::vector<int> results;
    void OnComplete(lodrin::SwigScriptObject, int result) { results.push_back(result); }
};

// The real loader with a gate in front, so that a test can let go of the task at a moment when its
// run surely has not finished.
class Loader : public AsyncImageLoader {
public:
    ~Loader() override { ++g_destroyed; }
    // When set, the run waits for it to open, so the test knows the run is still going.
    std::atomic<bool> *gate = nullptr;

protected:
    // Runs on the task's thread and reads the gate pointer unguarded, so the pointer has to be set
    // before the load begins, and the flag behind it has to outlive the run. With no gate the load
    // goes ahead at once.
    int Run() override
    {
        while (gate && !gate->load())
            std::this_thread::yield();
        return AsyncImageLoader::Run();
    }
};

class AsyncImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_destroyed = 0;
        root.WriteBytes("Pictures/big.jpg", iotest::Picture(FIF_JPEG, 1024, 768));
        root.WriteBytes("Pictures/small.png", iotest::Picture(FIF_PNG, 300, 200));
        root.Write("Pictures/broken.png", "\x89PNG broken");
    }

    // Starts a load and waits for its completion; the result, or -1 when none came.
    int Load(AsyncImageLoader &loader, const char16_t *path, bool rescale = false, bool resize = false)
    {
        // Lives on this stack frame, which is why the handler is disconnected below before the
        // function returns.
        Completions completions;
        loader.OnComplete.Connect(&completions, &Completions::OnComplete);
        int result = -1;
        // A refused start skips the wait altogether, so it gives -1 just as a wait without a
        // completion does. A load that ran and failed gives 0 instead.
        if (loader.BeginLoadFile(BString(path), rescale, resize) &&
            ui.RunUntil([&] { return !completions.results.empty(); }))
            result = completions.results.front();
        loader.OnComplete.Disconnect(&completions, &Completions::OnComplete);
        return result;
    }

    // Turns 16.16 fixed point into a double: raw 65536 is 1.0 and raw 49152 is 0.75.
    static double Share(lodrin::fixed value) { return value.Raw() / 65536.0; }

    testsupport::ScratchDeviceRoot root;
    TestUiDispatcher ui;
};

TEST_F(AsyncImageLoaderTest, PicturesAreFittedForTexturesWithTheirCoordinates)
{
    // Without flags a large picture is halved to fit 512, so 1024x768 becomes 512x384. A resize
    // puts the picture into a larger texture and the coordinates tell the share it covers: 384/512
    // is 0.75 for the big one, and 300/512 and 200/256 are 0.5859375 and 0.78125 for the small
    // one. A rescale stretches the picture over the whole 512x256, so both shares are 1.
    struct Case {
        const char16_t *path;
        bool rescale, resize, factory;
        int width, height;
        double u, v;
    } cases[] = {
        {u"\\Pictures\\big.jpg", false, false, false, 512, 384, 1, 1},
        {u"\\Pictures\\big.jpg", false, true, false, 512, 512, 1, 0.75},
        {u"\\Pictures\\small.png", false, false, false, 300, 200, 1, 1},
        {u"\\Pictures\\small.png", false, false, true, 300, 200, 1, 1},
        {u"\\Pictures\\small.png", false, true, false, 512, 256, 0.5859375, 0.78125},
        {u"\\Pictures\\small.png", true, false, false, 512, 256, 1, 1},
        // Both asked: only the resize is done.
        {u"\\Pictures\\small.png", true, true, false, 512, 256, 0.5859375, 0.78125},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " rescale " << c.rescale << " resize " << c.resize);
        boost::intrusive_ptr<AsyncImageLoader> loader(new AsyncImageLoader);
        loader->SetUseImagingFactory(c.factory);
        ASSERT_EQ(Load(*loader, c.path, c.rescale, c.resize), 1);
        EXPECT_FALSE(loader->IsRunning());
        EXPECT_EQ(loader->GetImage()->GetWidth(), c.width);
        EXPECT_EQ(loader->GetImage()->GetHeight(), c.height);
        const tavra::RectF coords = loader->GetTextureCoords();
        EXPECT_EQ(coords.x.Raw(), 0);
        EXPECT_EQ(coords.y.Raw(), 0);
        // The tolerance is one raw step of the fixed-point value.
        EXPECT_NEAR(Share(coords.width), c.u, 1.0 / 65536);
        EXPECT_NEAR(Share(coords.height), c.v, 1.0 / 65536);
    }
}

// Separates two kinds of failure: a missing or damaged file still starts a run that completes with
// 0, while an empty path or a busy loader is turned down by BeginLoadFile itself.
TEST_F(AsyncImageLoaderTest, FailuresCompleteWithZeroAndRefusalsDoNotStart)
{
    boost::intrusive_ptr<AsyncImageLoader> loader(new AsyncImageLoader);
    EXPECT_EQ(Load(*loader, u"\\Pictures\\none.png"), 0);
    EXPECT_EQ(Load(*loader, u"\\Pictures\\broken.png"), 0);
    // Sends the same damaged file through the other decoding path, which has to report it in the
    // same way.
    loader->SetUseImagingFactory(true);
    EXPECT_EQ(Load(*loader, u"\\Pictures\\broken.png"), 0);
    EXPECT_FALSE(loader->BeginLoadFile(BString(u"")));

    // A second load while one runs is refused and changes nothing.
    ASSERT_TRUE(loader->BeginLoadFile(BString(u"\\Pictures\\small.png")));
    EXPECT_TRUE(loader->IsRunning());
    // Nothing runs the dispatcher between the two calls, so the first run's completion cannot have
    // come in yet.
    EXPECT_FALSE(loader->BeginLoadFile(BString(u"\\Pictures\\big.jpg")));
    ASSERT_TRUE(ui.RunUntil([&] { return !loader->IsRunning(); }));
    // 300 is the width of small.png; big.jpg would have given 512.
    EXPECT_EQ(loader->GetImage()->GetWidth(), 300);
}

TEST_F(AsyncImageLoaderTest, ACancelledRunNeverCompletes)
{
    boost::intrusive_ptr<AsyncImageLoader> loader(new AsyncImageLoader);
    Completions completions;
    loader->OnComplete.Connect(&completions, &Completions::OnComplete);
    ASSERT_TRUE(loader->BeginLoadFile(BString(u"\\Pictures\\big.jpg")));
    loader->Cancel();
    // Checked before the dispatcher runs: the task counts as stopped as soon as Cancel returns.
    EXPECT_FALSE(loader->IsRunning());
    // Whatever the run posted has now come in, and fired nothing.
    ui.Get().ProcessAll();
    EXPECT_TRUE(completions.results.empty());
    // The task can run again.
    ASSERT_TRUE(loader->BeginLoadFile(BString(u"\\Pictures\\small.png")));
    ASSERT_TRUE(ui.RunUntil([&] { return !completions.results.empty(); }));
    // Exactly one result, although the handler was connected through both runs, so the cancelled
    // one added nothing even late.
    EXPECT_EQ(completions.results, std::vector<int>{1});
    loader->OnComplete.Disconnect(&completions, &Completions::OnComplete);
}

// Drops the test's reference while the gate holds the run open, then opens the gate and waits for
// the destructor. The handler stays connected throughout, so a completion fired on the way would
// show up in the results.
TEST_F(AsyncImageLoaderTest, ATaskLetGoDuringItsRunIsDeletedAfterItWithoutItsEvent)
{
    Completions completions;
    // Declared outside the inner block because the run goes on reading it after the loader pointer
    // is gone.
    std::atomic<bool> gate{false};
    {
        boost::intrusive_ptr<Loader> loader(new Loader);
        loader->gate = &gate;
        loader->OnComplete.Connect(&completions, &Completions::OnComplete);
        ASSERT_TRUE(loader->BeginLoadFile(BString(u"\\Pictures\\small.png")));
    }
    // The run is still held at the gate, so the task must have been kept alive by something other
    // than the test's pointer.
    EXPECT_EQ(g_destroyed, 0);
    gate = true;
    // The deletion is awaited while the dispatcher runs, not expected right after the gate opens.
    ASSERT_TRUE(ui.RunUntil([] { return g_destroyed == 1; }));
    EXPECT_TRUE(completions.results.empty());
}

// Records the priority of the thread it is run on. Its result of 7 lets the test recognise this
// run's completion.
class PriorityProbe : public AsyncTask {
public:
    lodrin::SwigScriptObject CreateScriptObject() override { return {nullptr, this, 0}; }
    // Written on the task's thread and read by the test, hence atomic.
    std::atomic<int> seen{-1};

protected:
    int Run() override
    {
        seen = platform::process::CurrentThreadPriority();
        return 7;
    }
};

TEST_F(AsyncImageLoaderTest, TheThreadRunsAtThePriorityOfTheTask)
{
    // Traces left by earlier tests could otherwise satisfy the Asserted check below.
    testsupport::g_traces.clear();
    tavra::Debug::OnTrace.Connect(&testsupport::CollectTrace);
    boost::intrusive_ptr<PriorityProbe> task(new PriorityProbe);
    EXPECT_EQ(task->GetPriority(), TaskPriority::Normal);
    task->SetPriority(TaskPriority::Idle);
    Completions completions;
    task->OnComplete.Connect(&completions, &Completions::OnComplete);
    ASSERT_TRUE(task->Start());
    // A running task refuses a second start, so just one completion follows from these two calls.
    EXPECT_FALSE(task->Start());
    // Changing it during a run is reported, and takes effect at the next.
    task->SetPriority(TaskPriority::BelowNormal);
    EXPECT_TRUE(testsupport::Asserted(u"!m_hTaskThread"));
    ASSERT_TRUE(ui.RunUntil([&] { return !completions.results.empty(); }));
    // Holds whether the run read its priority before or after the change above, since a run keeps
    // the priority it was started with.
    EXPECT_EQ(task->seen, TaskPriority::Idle);
    EXPECT_EQ(completions.results, std::vector<int>{7});
    ASSERT_TRUE(task->Start());
    // The first result is still in the list, so the second run is awaited by the count and not by
    // the list being filled.
    ASSERT_TRUE(ui.RunUntil([&] { return completions.results.size() == 2; }));
    EXPECT_EQ(task->seen, TaskPriority::BelowNormal);
    task->OnComplete.Disconnect(&completions, &Completions::OnComplete);
    tavra::Debug::OnTrace.Disconnect(&testsupport::CollectTrace);
}

// Set as a run's thread ends: thread-local objects are destroyed on its way out.
std::atomic<bool> g_runThreadEnded{false};
// Guards g_hasLooked, which the ending thread waits on and the test sets.
std::mutex g_lookMutex;
std::condition_variable g_looked;
bool g_hasLooked = false;

// A thread-local object whose destructor serves as the signal that its thread is on the way out.
struct ThreadEndMark {
    void Touch() {}
    ~ThreadEndMark()
    {
        // The thread lingers on its way out until the test has looked or a short
        // while has passed: a task that waits for its thread waits that while out,
        // one that lets it go is seen ending first.
        std::unique_lock lock(g_lookMutex);
        // The wait releases the mutex, so the test can take it to set g_hasLooked. Either outcome
        // leads on to setting the flag below: at once when the test has looked, or after 200 ms
        // when the test is itself held up waiting for this thread.
        g_looked.wait_for(lock, std::chrono::milliseconds(200), [] { return g_hasLooked; });
        g_runThreadEnded = true;
    }
};

// Leaves a ThreadEndMark on its thread, so that the end of the thread can be told apart from the
// end of Run.
class EndProbe : public AsyncTask {
public:
    ~EndProbe() override { ++g_destroyed; }
    lodrin::SwigScriptObject CreateScriptObject() override { return {nullptr, this, 0}; }

protected:
    int Run() override
    {
        // Constructed when the run's thread passes here and destroyed as that thread exits, which
        // is after Run has returned.
        thread_local ThreadEndMark mark;
        mark.Touch();
        return 3;
    }
};

// Checks that releasing a finished task also waits for its thread. The order matters: the flags
// are reset before the start, the task is released by the inner block, and g_hasLooked is set only
// after the checks.
TEST_F(AsyncImageLoaderTest, AFinishedRunsThreadHasEndedWhenItsTaskHas)
{
    g_runThreadEnded = false;
    g_hasLooked = false;
    Completions completions;
    {
        boost::intrusive_ptr<EndProbe> task(new EndProbe);
        task->OnComplete.Connect(&completions, &Completions::OnComplete);
        ASSERT_TRUE(task->Start());
        ASSERT_TRUE(ui.RunUntil([&] { return !completions.results.empty(); }));
        task->OnComplete.Disconnect(&completions, &Completions::OnComplete);
    }
    EXPECT_EQ(completions.results, std::vector<int>{3});
    // Read without running the dispatcher again: the last reference went with the block, and the
    // task went with it.
    EXPECT_EQ(g_destroyed, 1);
    // g_hasLooked is still false here, so the thread lingers for its 200 ms unless something waits
    // for it. Finding the flag set shows that the task did.
    EXPECT_TRUE(g_runThreadEnded);
    {
        // Set under the mutex, so a thread between testing the condition and going to sleep cannot
        // miss the notification.
        std::lock_guard lock(g_lookMutex);
        g_hasLooked = true;
    }
    g_looked.notify_all();
}

TEST_F(AsyncImageLoaderTest, ResizedCopiesAreWrittenInTheChosenFormat)
{
    root.MakeFolder("Out");
    // The encoder value 9 matches no format: the call is still accepted and the failure arrives as
    // a completion with 0.
    struct Case {
        int encoder;
        int result;
        platform::imaging::ImageType type;
    } cases[] = {{EncoderType::PNG, 1, platform::imaging::ImageType::Png},
                 {EncoderType::JPEG, 1, platform::imaging::ImageType::Jpeg},
                 {9, 0, platform::imaging::ImageType::Undefined}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.encoder);
        boost::intrusive_ptr<AsyncImageFactoryLoader> loader(new AsyncImageFactoryLoader);
        EXPECT_EQ(loader->GetQuality(), 100);
        Completions completions;
        loader->OnComplete.Connect(&completions, &Completions::OnComplete);
        ASSERT_TRUE(loader->ResizeImage(BString(u"\\Pictures\\big.jpg"), BString(u"\\Out\\copy"), c.encoder, 100, 100,
                                        true, false));
        ASSERT_TRUE(ui.RunUntil([&] { return !completions.results.empty(); }));
        EXPECT_EQ(completions.results, std::vector<int>{c.result});
        loader->OnComplete.Disconnect(&completions, &Completions::OnComplete);
        if (c.result == 0)
            continue;
        platform::imaging::ImagePtr copy;
        ASSERT_EQ(platform::imaging::ImagingFactory().CreateImageFromFile(u"\\Out\\copy", copy), 0);
        platform::imaging::ImageInfo info;
        copy->GetImageInfo(info);
        EXPECT_EQ(info.rawDataFormat, c.type);
        EXPECT_EQ(info.width, 100u);
        // The aspect is kept within 100x100: 768 * 100 / 1024 is 75.
        EXPECT_EQ(info.height, 75u);
    }
    boost::intrusive_ptr<AsyncImageFactoryLoader> loader(new AsyncImageFactoryLoader);
    // Empty paths are refused by the call itself, unlike the unknown encoder above, so there is no
    // completion to wait for.
    EXPECT_FALSE(loader->ResizeImage(BString(u""), BString(u"\\Out\\x"), EncoderType::PNG, 10, 10, true, false));
    EXPECT_FALSE(loader->ResizeImage(BString(u"\\Pictures\\big.jpg"), BString(u""), EncoderType::PNG, 10, 10, true, false));
}

// A page saving a picture into a folder of the device that links out of it makes
// nothing outside, and a file of that name there keeps its bytes.
TEST_F(AsyncImageLoaderTest, AResizedCopyIsNeverWrittenThroughALinkedFolder)
{
    const std::string outside = root.Beside("outside");
    std::filesystem::create_directories(outside);
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before any run starts.
    std::ofstream(outside + "/copy", std::ios::binary) << "kept outside as is";
    std::filesystem::create_directory_symlink(outside, root.HostPath("Linked"));
    // The first name exists behind the link and must not be overwritten; the second does not and
    // must not be created.
    for (const char16_t *target : {u"\\Linked\\copy", u"\\Linked\\new"}) {
        boost::intrusive_ptr<AsyncImageFactoryLoader> loader(new AsyncImageFactoryLoader);
        Completions completions;
        loader->OnComplete.Connect(&completions, &Completions::OnComplete);
        ASSERT_TRUE(loader->ResizeImage(BString(u"\\Pictures\\big.jpg"), BString(target), EncoderType::JPEG, 100, 100,
                                        true, false));
        ASSERT_TRUE(ui.RunUntil([&] { return !completions.results.empty(); }));
        // The run is started and then fails, so the refusal reaches the page as a result of 0.
        EXPECT_EQ(completions.results, std::vector<int>{0});
        loader->OnComplete.Disconnect(&completions, &Completions::OnComplete);
    }
    std::ifstream kept(outside + "/copy", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept outside as is");
    EXPECT_FALSE(std::filesystem::exists(outside + "/new"));
}

} // namespace
