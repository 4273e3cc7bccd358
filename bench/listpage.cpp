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
// those cost is mostly the row's own script and its texts. Run under an X
// server (xvfb-run -a).
#include "bench/CallHistory.h"
#include "bench/HeapBlocks.h"
#include "bench/InProcessShell.h"
#include "shell/Request.h"
#include "tavra/include/Component.h"
#include "tavra/include/IItemGenerator.h"
#include "tavra/include/ISequentialItemGenerator.h"
#include "tavra/include/ListView.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/SequentialListView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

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
    // One step of a steady scroll that goes `span` scene units down and back.
    void Frame(int step, float span)
    {
        const float phase = float(step % 120) / 60.0f; // 0 .. 2: down, then back
        SetOffset(span * (phase <= 1.0f ? phase : 2.0f - phase));
        platform::window::Message message;
        while (platform::window::PeekMessage(message, nullptr, 0, 0, platform::window::PM_REMOVE))
            platform::window::DispatchMessage(message);
        platform::clock::AdvanceFake(34'000'000);
        shell.application->RenderFrame(true);
    }
};

void SetRecycling(tavra::Node *list, bool recycle)
{
    if (auto *view = dynamic_cast<tavra::ListView *>(list)) {
        if (tavra::IItemGenerator *generator = view->GetGeneratorObject())
            generator->SetRecycleItems(recycle);
    } else if (auto *sequential = dynamic_cast<tavra::SequentialListView *>(list)) {
        if (tavra::ISequentialItemGenerator *generator = sequential->GetGeneratorObject())
            generator->SetRecycleItems(recycle);
    }
}

// mode 0: the page as it is (rows reused); 1: its rows made anew each time they come.
void BM_SteadyScrollOfTheCallsPage(benchmark::State &state)
{
    platform::clock::SetFake(true);
    {
        InProcessShell shell([](const std::string &device) {
            benchcalls::WriteCallHistory(device);
            benchcalls::LiftHistoryCut(device);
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

} // namespace
