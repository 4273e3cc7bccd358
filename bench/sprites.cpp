// One frame of a page of sprites under a 2D camera: the update pass that builds
// the display list, then drawing it, finished on the GPU (Mesa's llvmpipe under
// xvfb-run, or the surfaceless platform without a display). Half the sprites are
// textured. "moving" shifts the camera every frame, so every world transform is
// recomputed; otherwise the scene is steady.
#include "bench/BenchGlContext.h"
#include "bench/SpritePage.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;

bool MakeContextCurrent()
{
    static const bool current = [] {
        if (!MakeBenchContextCurrent(kWidth, kHeight, 16))
            return false;
        // The state the stage sets up for every drawable.
        glEnable(GL_BLEND);
        glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glActiveTexture(GL_TEXTURE0);
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_VERTEX_ARRAY);
        return true;
    }();
    return current;
}

// The page with its frame's clearing, as the stage begins a scene.
class Page {
public:
    explicit Page(int sprites) : m_page(sprites, benchsprites::MakeTexture(), kWidth, kHeight) {}
    void Move(int frame) { m_page.Move(frame); }
    void Update() { m_page.Update(); }
    void Render()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_page.Render();
    }

private:
    benchsprites::SpritePage m_page;
};

void Report(benchmark::State &state, int sprites)
{
    state.counters["sprites"] = sprites;
    // Frame time divided among the sprites.
    state.counters["per_sprite"] =
        benchmark::Counter(sprites, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SpriteFrame(benchmark::State &state)
{
    if (!MakeContextCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    const int sprites = int(state.range(0));
    const bool moving = state.range(1) != 0;
    Page page(sprites);
    int frame = 0;
    for (auto _ : state) {
        if (moving)
            page.Move(++frame);
        page.Update();
        page.Render();
        glFinish();
    }
    Report(state, sprites);
}
BENCHMARK(BM_SpriteFrame)->ArgsProduct({{100, 1000}, {0, 1}})->ArgNames({"sprites", "moving"})->MinWarmUpTime(0.5)->Unit(benchmark::kMicrosecond);

// The update pass alone, to tell its share of a frame.
void BM_SpriteUpdate(benchmark::State &state)
{
    if (!MakeContextCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    const int sprites = int(state.range(0));
    const bool moving = state.range(1) != 0;
    Page page(sprites);
    page.Update();
    int frame = 0;
    for (auto _ : state) {
        if (moving)
            page.Move(++frame);
        page.Update();
    }
    Report(state, sprites);
}
BENCHMARK(BM_SpriteUpdate)->ArgsProduct({{100, 1000}, {0, 1}})->ArgNames({"sprites", "moving"})->MinWarmUpTime(0.5)->Unit(benchmark::kMicrosecond);

} // namespace
