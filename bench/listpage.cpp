// A bundled list page as the shell shows it, in this process: the calls page
// (addressed by URL) over a history of 10,000 calls, its list scrolled steadily
// back and forth, one frame a step on the fake clock. Counted: heap blocks per
// frame once the rows in reach have been shown, and the time of a frame's
// update and render.
//
// Over 40 and 240 units the rows that leave the view come back before they are
// cleaned up: a steady scroll over realised rows (goal: no block at all). Over
// 960 units they are cleaned up and come back: taken from the generator's pool
// and hosted again, as the page asks, or, for comparison, made anew (a
// generator that keeps no rows for reuse, as the page had it before); what
// those cost is mostly the row's own script and its texts.
//
// The conversation page (a sequential list: rows under a header for each run of
// one writer's messages) is scrolled one way only, down a conversation of 4,000
// messages more than the bundled one, its rows and headers taken from the
// generator's pools as the page asks or, for comparison, made anew; the run
// ends with an error if the list did not move down, or if its rows did not come
// as asked (from the pools, or anew). Run under an X server (xvfb-run -a).
#include "bench/CallHistory.h"
#include "bench/HeapBlocks.h"
#include "bench/InProcessShell.h"
#include "shell/Request.h"
#include "tavra/include/Component.h"
#include "tavra/include/Debug.h"
#include "tavra/include/IItemGenerator.h"
#include "tavra/include/ISequentialItemGenerator.h"
#include "tavra/include/ListView.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/SequentialListView.h"
#include "tests/shell/process/HexText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The first list view in the node tree under the node, depth first.
tavra::Node *FindList(tavra::Node *node)
{
    if (!node)
        return nullptr;
    if (dynamic_cast<tavra::ListView *>(node) || dynamic_cast<tavra::SequentialListView *>(node))
        return node;
    for (tavra::Node *child : node->GetChildren())
        if (tavra::Node *found = FindList(child))
            return found;
    return nullptr;
}

// The list of the page in front; null when it has none.
tavra::Node *PageList(Trelin::Application &application)
{
    Trelin::Navigation *navigation = application.GetNavigation();
    Trelin::Request *request = navigation ? navigation->GetCurrentRequest() : nullptr;
    tavra::Component *root = request ? request->GetRootComponent() : nullptr;
    tavra::MovieClip *clip = root ? root->GetComponentClip() : nullptr;
    if (!clip)
        return nullptr;
    for (tavra::Node *node : clip->GetNodes())
        if (tavra::Node *found = FindList(node))
            return found;
    return nullptr;
}

// Scrolls the list to an offset and runs one frame.
struct Scroller {
    InProcessShell &shell;
    tavra::Node *list;

    void SetOffset(float offset)
    {
        if (auto *view = dynamic_cast<tavra::ListView *>(list))
            view->SetVerticalScrollOffset(offset);
        else if (auto *sequential = dynamic_cast<tavra::SequentialListView *>(list))
            sequential->SetVerticalScrollOffset(offset);
    }
    // Moves the list by so many units (a sequential list has no offset to set).
    void Scroll(float by)
    {
        if (auto *view = dynamic_cast<tavra::ListView *>(list))
            view->ApplyScrollDelta(tavra::Vector3F(0.0f, by, 0.0f));
        else if (auto *sequential = dynamic_cast<tavra::SequentialListView *>(list))
            sequential->ApplyScrollDelta(tavra::Vector3F(0.0f, by, 0.0f));
    }
    // One step of a steady scroll that goes `span` scene units down and back.
    void Frame(int step, float span)
    {
        const float phase = float(step % 120) / 60.0f; // 0 .. 2: down, then back
        SetOffset(span * (phase <= 1.0f ? phase : 2.0f - phase));
        Pump();
    }
    // The work posted to the shell's thread (its window is woken for it in the
    // shell; the services post what they read a slice at a time), the messages
    // waiting, then one frame on the fake clock.
    void Pump()
    {
        shell.application->GetDispatcher()->ProcessAll();
        platform::window::Message message;
        while (platform::window::PeekMessage(message, nullptr, 0, 0, platform::window::PM_REMOVE))
            platform::window::DispatchMessage(message);
        platform::clock::AdvanceFake(34'000'000);
        shell.application->RenderFrame(true);
    }
};

// The rows (and headers) that came into a list over some frames: taken back from
// the generator's pool, or made anew. Every row the list hosts is marked (its
// focus-up name, which nothing of the page reads); a row that comes in marked was
// hosted before and came back from the pool, a row made anew is a new object and
// comes in blank, even where it takes the place of one destroyed. Marking adds to
// the heap: it is watched apart from the measured frames.
struct Arrivals {
    int fromPool = 0;
    int made = 0;
};

template <class Frame>
Arrivals WatchArrivals(tavra::Node *list, int frames, Frame frame)
{
    const Bstrlib::BString mark(u"bench: hosted before");
    std::vector<tavra::Node *> hosted;
    auto markAll = [&] {
        hosted = list->GetChildren();
        for (tavra::Node *row : hosted)
            row->SetFocusUpName(mark);
    };
    markAll();
    Arrivals arrivals;
    for (int i = 0; i < frames; ++i) {
        frame();
        for (tavra::Node *row : list->GetChildren()) {
            if (std::find(hosted.begin(), hosted.end(), row) != hosted.end())
                continue;
            if (row->GetFocusUpName() == mark)
                ++arrivals.fromPool;
            else
                ++arrivals.made;
        }
        markAll();
    }
    return arrivals;
}

// The first entry of the list's window, as an index of its collection; -1 for none.
int HeadEntry(tavra::Node *list)
{
    auto *sequential = dynamic_cast<tavra::SequentialListView *>(list);
    tavra::ISequentialItemGenerator *generator = sequential ? sequential->GetGeneratorObject() : nullptr;
    if (!generator || generator->GetRealizedItemCount() == 0)
        return -1;
    return generator->RealizedIndexToCollectionIndex(generator->GetHeadIndex());
}

void SetRecycling(tavra::Node *list, bool recycle)
{
    if (auto *view = dynamic_cast<tavra::ListView *>(list)) {
        if (tavra::IItemGenerator *generator = view->GetGeneratorObject())
            generator->SetRecycleItems(recycle);
    } else if (auto *sequential = dynamic_cast<tavra::SequentialListView *>(list)) {
        if (tavra::ISequentialItemGenerator *generator = sequential->GetGeneratorObject()) {
            generator->SetRecycleItems(recycle);
            generator->SetRecycleHeaders(recycle);
        }
    }
}

// How many calls the calls page's list holds, as its copy in the device root
// traces it (bench/CallHistory.h); -1 before it traced.
long g_listedCalls = -1;
void NoteListedCalls(const char16_t *text)
{
    std::string narrow;
    for (; *text && narrow.size() < 64; ++text)
        narrow += *text < 0x80 ? char(*text) : '?';
    if (const long listed = benchcalls::ListedCalls(narrow); listed >= 0)
        g_listedCalls = listed;
}

// mode 0: the page as it is (rows reused); 1: its rows made anew each time they come.
void BM_SteadyScrollOfTheCallsPage(benchmark::State &state)
{
    platform::clock::SetFake(true);
    g_listedCalls = -1;
    tavra::Debug::OnTrace.Connect(&NoteListedCalls);
    struct Disconnect {
        ~Disconnect() { tavra::Debug::OnTrace.Disconnect(&NoteListedCalls); }
    } disconnect;
    {
        InProcessShell shell([](const std::string &device) {
            benchcalls::WriteCallHistory(device);
            benchcalls::ShowWholeHistory(device);
        });
        if (!shell.application) {
            state.SkipWithError(("the shell did not start: " + shell.Error()).c_str());
            platform::clock::SetFake(false);
            return;
        }
        shell.application->GetNavigation()->Navigate(lodrin::URL(Bstrlib::BString(u"Trelin://calls.page?filter=all")));
        shell.Settle();
        tavra::Node *list = PageList(*shell.application);
        if (!list) {
            state.SkipWithError("the calls page shows no list");
            platform::clock::SetFake(false);
            return;
        }
        if (!benchcalls::ListsWholeHistory(state, g_listedCalls)) {
            platform::clock::SetFake(false);
            return;
        }
        if (state.range(0) == 1)
            SetRecycling(list, false);
        Scroller scroller{shell, list};
        // So many units down and back: every row in reach is shown (and its
        // clean-up done) in the first rounds.
        const float kSpan = float(state.range(1));
        int step = 0;
        for (; step < 600; ++step)
            scroller.Frame(step, kSpan);
        const long before = benchheap::Blocks();
        double seconds = 0.0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            scroller.Frame(step++, kSpan);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        benchheap::ReportBlocksPerFrame(state, before);
        state.counters["us_per_frame"] = seconds * 1e6 / double(state.iterations());
        state.counters["list_children"] = double(list->GetChildren().size());
        state.SetLabel(state.range(0) == 1 ? "rows made anew" : "the page as it is");
    }
    platform::clock::SetFake(false);
}
BENCHMARK(BM_SteadyScrollOfTheCallsPage)
    ->Args({0, 40})
    ->Args({0, 240})
    ->Args({0, 960})
    ->Args({1, 240})
    ->Args({1, 960})
    ->Iterations(1200)
    ->Unit(benchmark::kMicrosecond);

// The bundled conversation with Ana made long in the device's seed of messages:
// runs of one to four messages from either side, a minute apart, older than
// the bundled ones.
constexpr int kConversation = 4000;
constexpr const char *kPartner = "Moreira, Ana";
constexpr const char *kPartnerAddress = "+351 912 345 678";

void WriteConversation(const std::string &device)
{
    std::ofstream seed(device + "/messages.txt", std::ios::binary | std::ios::app);
    int run = 0, left = 1;
    bool mine = false;
    for (int i = 0; i < kConversation; ++i) {
        if (--left == 0) {
            mine = !mine;
            left = 1 + run++ % 4;
        }
        const std::string text = "Message " + std::to_string(i + 1) + " of a long conversation";
        char when[32];
        std::snprintf(when, sizeof when, "2026-%02d-%02d %02d:%02d", 1 + i / (28 * 24 * 60) % 11,
                      1 + i / (24 * 60) % 28, i / 60 % 24, i % 60);
        if (mine)
            seed << "message\tSMS\tsent\tIPM.SMStext\tMe\t+15550000\t" << text << '\t' << when << "\t1\t"
                 << kPartnerAddress << "\tplain:" << text << '\n';
        else
            seed << "message\tSMS\tinbox\tIPM.SMStext\t" << kPartner << '\t' << kPartnerAddress << '\t' << text << '\t'
                 << when << "\t1\t+15550000\tplain:" << text << '\n';
    }
}

// One way down the conversation, so many units a frame: rows and headers leave
// at the top and come in at the bottom all the while.
void BM_OneWayScrollOfTheConversationPage(benchmark::State &state)
{
    platform::clock::SetFake(true);
    {
        InProcessShell shell([](const std::string &device) { WriteConversation(device); });
        if (!shell.application) {
            state.SkipWithError(("the shell did not start: " + shell.Error()).c_str());
            platform::clock::SetFake(false);
            return;
        }
        const std::string url = "Trelin://conversation.page?address=" + shelltest::Hex(kPartnerAddress) +
                                "&name=" + shelltest::Hex(kPartner);
        shell.application->GetNavigation()->Navigate(lodrin::URL(Bstrlib::BString::__UTF8ToBString(url.c_str())));
        shell.Settle();
        tavra::Node *list = PageList(*shell.application);
        if (!list) {
            state.SkipWithError("the conversation page shows no list");
            platform::clock::SetFake(false);
            return;
        }
        if (state.range(1) == 1)
            SetRecycling(list, false);
        Scroller scroller{shell, list};
        const float kStep = float(state.range(0));
        auto frame = [&] {
            scroller.Scroll(kStep);
            scroller.Pump();
        };
        // The first screens: the pool fills with what leaves the top.
        for (int i = 0; i < 120; ++i)
            frame();
        const int headBefore = HeadEntry(list);
        const long before = benchheap::Blocks();
        double seconds = 0.0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            frame();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        benchheap::ReportBlocksPerFrame(state, before);
        // The frames measured went down the list: its first entry moved on by at least
        // a row for every kTallestEntry units scrolled (no row or header of the page is
        // that tall).
        constexpr double kTallestEntry = 100.0;
        const int moved = HeadEntry(list) - headBefore;
        const double scrolled = kStep * double(state.iterations());
        if (headBefore < 0 || double(moved) < scrolled / kTallestEntry) {
            const std::string why = "the list did not move: its first entry went from " + std::to_string(headBefore) +
                                    " by " + std::to_string(moved) + " over " + std::to_string(int(scrolled)) +
                                    " units";
            state.SkipWithError(why.c_str());
            platform::clock::SetFake(false);
            return;
        }
        // The rows that came in after them, as the page takes them: from the pool
        // (all but the few a pool that runs short must make), or all made anew.
        const Arrivals arrivals = WatchArrivals(list, 240, frame);
        const bool recycled = state.range(1) == 0;
        const bool asAsked = recycled ? arrivals.fromPool > 0 && arrivals.made * 10 <= arrivals.fromPool
                                      : arrivals.made > 0 && arrivals.fromPool == 0;
        if (!asAsked) {
            const std::string why = std::string("rows did not come ") + (recycled ? "from the pool" : "anew") + ": " +
                                    std::to_string(arrivals.fromPool) + " from the pool, " +
                                    std::to_string(arrivals.made) + " made anew";
            state.SkipWithError(why.c_str());
            platform::clock::SetFake(false);
            return;
        }
        state.counters["rows_moved"] = moved;
        state.counters["rows_from_pool"] = arrivals.fromPool;
        state.counters["rows_made"] = arrivals.made;
        state.counters["us_per_frame"] = seconds * 1e6 / double(state.iterations());
        state.counters["list_children"] = double(list->GetChildren().size());
        state.SetLabel(state.range(1) == 1 ? "rows made anew" : "the page as it is");
    }
    platform::clock::SetFake(false);
}
// 8 units a frame: 1,320 frames go about 190 rows down. Second argument: 0, the
// page as it is; 1, its rows and headers made anew each time they come.
BENCHMARK(BM_OneWayScrollOfTheConversationPage)
    ->Args({8, 0})
    ->Args({8, 1})
    ->Iterations(1200)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchcalls::RunBenchmarks(argc, argv);
}
