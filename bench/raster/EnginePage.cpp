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
#include "platform/display/Display.h"
#include "platform/process/StartHeap.h"
#include "platform/window/Window.h"
#include "tavra/include/DisplayList.h"
#include "tavra/include/GLESOrthographicCamera.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/GLESStage.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/ObjectContext.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/UpdateContext.h"

#include <GLES/gl.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

namespace {

using lodrin::fixed;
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

tavra::SPTextureResource MakeTexture()
{
    static GLubyte texels[32 * 32 * 4];
    for (int i = 0; i < 32 * 32; ++i) {
        texels[4 * i] = GLubyte(i * 7);
        texels[4 * i + 1] = GLubyte(i * 3);
        texels[4 * i + 2] = GLubyte(i);
        texels[4 * i + 3] = 255;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return tavra::TextureResource::Create(name);
}

class Page {
public:
    Page(int sprites, const tavra::SPTextureResource &texture)
    {
        m_camera = new tavra::GLESOrthographicCamera;
        tavra::ObjectContext context;
        context.clip = &m_clip;
        m_camera->OnAttached(context);
        for (int i = 0; i < sprites; ++i) {
            auto *sprite = new tavra::GLESSprite2D;
            sprite->GetPosition() =
                tavra::Vector3(fixed::FromInt((i * 37) % 440), fixed::FromInt(-((i * 53) % 600)), fixed());
            sprite->GetSize() = tavra::Size(fixed::FromInt(40), fixed::FromInt(40));
            sprite->SetColor(tavra::Color(GLubyte(i), GLubyte(255 - i), 128, 255));
            if (i % 2)
                sprite->SetTexture(texture);
            m_camera->Attach(sprite);
        }
        *m_render.GetSurfaceRect() = tavra::Rect(0, 0, kWidth, kHeight);
    }
    ~Page() { delete m_camera; }
    Page(const Page &) = delete;
    Page &operator=(const Page &) = delete;

    int Frame(tavra::GLESStage &stage, int frame)
    {
        m_camera->GetPosition() = tavra::Vector3(fixed::FromInt(frame & 7), fixed(), fixed());
        m_list.Clear();
        tavra::UpdateContext update;
        update.DisplayList = &m_list;
        m_camera->Update(update);
        stage.BeginScene(&m_render);
        int drawn = 0;
        for (tavra::Node *node : m_list) {
            if (node->GetEffectiveVisibility()) {
                node->Render(&m_render);
                ++drawn;
            }
        }
        stage.EndScene();
        return drawn;
    }

private:
    tavra::MovieClip m_clip;
    tavra::GLESOrthographicCamera *m_camera;
    tavra::DisplayList m_list;
    tavra::RenderContext m_render;
};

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
    const tavra::SPTextureResource texture = MakeTexture();
    // What the start did not use goes back, as once the shell's first page is in.
    platform::process::TrimHeap();

    std::map<int, std::unique_ptr<Page>> pages;
    int sprites = 0, frames = 0, frame = 0;
    while (std::scanf("%d %d", &sprites, &frames) == 2) {
        if (sprites < 1 || sprites > 100000 || frames < 1 || frames > 100000)
            return 2;
        std::unique_ptr<Page> &page = pages[sprites];
        if (!page)
            page = std::make_unique<Page>(sprites, texture);
        int drawn = 0;
        const long long cpuStart = ProcessCpuNs();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i)
            drawn = page->Frame(*stage, ++frame);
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
