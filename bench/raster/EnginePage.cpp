// The project's side of bench_raster: a page of sprites drawn as the shell draws a
// page, in a process of its own. The rasteriser is set up as the shell's start sets
// it up (a value in the environment is kept), the sprites are nodes under a 2D
// camera, each frame is the update pass that builds the display list and drawing it
// on the stage, and the stage presents it to an on-screen X window as it does for
// the shell. Half the sprites are textured; the camera moves every frame, so every
// world transform is recomputed, as in an animation.
//
//   raster-engine-page
//
// For each line "<sprites> <frames>" read from standard input, that many frames
// are drawn back to back and the last one waited for (drawn and put into the
// window by the server). The answer is the number of sprites drawn, then the
// frames' time and the whole process's CPU time (every thread: the rasteriser's
// too), both in nanoseconds. The program ends at the end of its input.
#include "bench/SpritePage.h"
#include "platform/display/Display.h"
#include "platform/process/StartHeap.h"
#include "platform/window/Window.h"
#include "tavra/include/GLESStage.h"
#include "tavra/include/RenderContext.h"

#include <GLES/gl.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

namespace {

using namespace platform::window;

constexpr const char16_t *kClass = u"RasterBenchWindow";
constexpr int kWidth = 480;
constexpr int kHeight = 640;

long long ProcessCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// One frame of the page as the shell draws one: the update pass, then the display
// list drawn in a scene of the stage, presented to the window.
int Frame(benchsprites::SpritePage &page, tavra::GLESStage &stage, int frame)
{
    page.Move(frame);
    page.Update();
    stage.BeginScene(&page.Context());
    const int drawn = page.Render();
    stage.EndScene();
    return drawn;
}

} // namespace

int main()
{
    // The heap and the rasteriser as the shell's start sets them, before anything
    // loads the GL driver.
    platform::process::PrepareStartHeap();
    platform::display::ConfigureRasteriser();
    RegisterClass(kClass, DefWindowProc);
    HWND window = CreateWindow(kClass, {.title = u"Sprites", .width = kWidth, .height = kHeight, .onScreen = true});
    auto stage = std::make_unique<tavra::GLESStage>();
    if (!window || !stage->Initialize(window)) {
        std::fprintf(stderr, "raster-engine-page: no window or no stage\n");
        return 1;
    }
    auto *display = static_cast<Display *>(platform::display::NativeDisplay());
    // The state the stage sets up for every drawable.
    glEnable(GL_BLEND);
    glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_VERTEX_ARRAY);
    const tavra::SPTextureResource texture = benchsprites::MakeTexture();
    // What the start did not use goes back, as once the shell's first page is in.
    platform::process::TrimHeap();

    std::map<int, std::unique_ptr<benchsprites::SpritePage>> pages;
    int sprites = 0, frames = 0, frame = 0;
    while (std::scanf("%d %d", &sprites, &frames) == 2) {
        if (sprites < 1 || sprites > 100000 || frames < 1 || frames > 100000)
            return 2;
        std::unique_ptr<benchsprites::SpritePage> &page = pages[sprites];
        if (!page)
            page = std::make_unique<benchsprites::SpritePage>(sprites, texture, kWidth, kHeight);
        int drawn = 0;
        const long long cpuStart = ProcessCpuNs();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i)
            drawn = Frame(*page, *stage, ++frame);
        glFinish();
        if (display)
            XSync(display, False);
        const long long wall =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        std::printf("%d\n%lld %lld\n", drawn, wall, ProcessCpuNs() - cpuStart);
        std::fflush(stdout);
    }
    pages.clear();
    stage.reset();
    DestroyWindow(window);
    UnregisterClass(kClass);
    return 0;
}
