// What a whole frame of the stage costs on an on-screen window: the clear, a page's
// worth of small draws (half of them textured, each its own texture, as texts are),
// the read back into the window and the release after it; and the same once a draw
// has tested depth (frames then drawn with a depth buffer, each with its depth test
// on). Needs an X display (run under xvfb-run).
#include "platform/window/Window.h"
#include "tavra/include/GLESStage.h"
#include "tavra/include/RenderContext.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace platform::window;

constexpr const char16_t *kClass = u"StageFramesBenchWindow";
constexpr int kWidth = 480;
constexpr int kHeight = 640;

void BM_StageFrame(benchmark::State &state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display");
        return;
    }
    const int draws = int(state.range(0));
    const bool depth = state.range(1) != 0;
    RegisterClass(kClass, DefWindowProc);
    HWND window = CreateWindow(kClass, {.title = u"Frames", .width = kWidth, .height = kHeight, .onScreen = true});
    auto stage = std::make_unique<tavra::GLESStage>();
    if (!window || !stage->Initialize(window)) {
        state.SkipWithError("no stage");
        return;
    }
    tavra::RenderContext context;
    *context.GetSurfaceRect() = tavra::Rect(0, 0, kWidth, kHeight);
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    std::vector<GLuint> textures(size_t(draws / 2 + 1));
    glGenTextures(GLsizei(textures.size()), textures.data());
    const std::vector<GLubyte> coverage(32 * 32, 0x80);
    for (GLuint name : textures) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 32, 32, 0, GL_ALPHA, GL_UNSIGNED_BYTE, coverage.data());
    }
    std::vector<GLfixed> positions(size_t(draws) * 8);
    for (int i = 0; i < draws; ++i) {
        const GLfixed x0 = -0x10000 + GLfixed(i % 8) * 0x4000, y0 = -0x10000 + GLfixed((i / 8) % 8) * 0x4000;
        const GLfixed corners[] = {x0, y0, x0, y0 + 0x3800, x0 + 0x3800, y0, x0 + 0x3800, y0 + 0x3800};
        std::copy(std::begin(corners), std::end(corners), positions.begin() + i * 8);
    }
    static const GLfixed coords[] = {0, 0, 0, 0x10000, 0x10000, 0, 0x10000, 0x10000};

    for (auto _ : state) {
        stage->BeginScene(&context);
        if (depth) {
            tavra::GLESStage::RequireDepth();
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
        }
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glTexCoordPointer(2, GL_FIXED, 0, coords);
        for (int i = 0; i < draws; ++i) {
            const bool textured = i % 2 == 1;
            if (textured) {
                glEnable(GL_TEXTURE_2D);
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                glBindTexture(GL_TEXTURE_2D, textures[size_t(i / 2)]);
            } else {
                glDisable(GL_TEXTURE_2D);
                glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
            glColor4x(0x10000, GLfixed(i) * 0x400, 0x8000, 0x10000);
            glVertexPointer(2, GL_FIXED, 0, &positions[size_t(i) * 8]);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_DEPTH_TEST);
        stage->EndScene();
    }
    // The last frame's work is done before the clock stops.
    glFinish();
    state.counters["draws"] = double(draws);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    state.counters["depth_bits"] = double(depthBits);

    glDeleteTextures(GLsizei(textures.size()), textures.data());
    stage.reset();
    DestroyWindow(window);
    UnregisterClass(kClass);
}

BENCHMARK(BM_StageFrame)->ArgNames({"draws", "depth"})->ArgsProduct({{8, 64}, {0, 1}})->Unit(benchmark::kMicrosecond)->UseRealTime()->MinWarmUpTime(0.5);

} // namespace
