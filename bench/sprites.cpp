// One frame of a page of sprites under a 2D camera: the update pass that builds
// the display list, then drawing it, finished on the GPU (Mesa's llvmpipe under
// xvfb-run, or the surfaceless platform without a display). Half the sprites are
// textured. "moving" shifts the camera every frame, so every world transform is
// recomputed; otherwise the scene is steady.
#include "tavra/include/DisplayList.h"
#include "tavra/include/GLESOrthographicCamera.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/ObjectContext.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/UpdateContext.h"
#include "bench/BenchGlContext.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using lodrin::fixed;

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

tavra::SPTextureResource MakeTexture()
{
    GLubyte texels[32 * 32 * 4];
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
    explicit Page(int sprites)
    {
        const tavra::SPTextureResource texture = MakeTexture();
        m_camera = new tavra::GLESOrthographicCamera;
        tavra::ObjectContext context;
        context.clip = &m_clip;
        m_camera->OnAttached(context);
        for (int i = 0; i < sprites; ++i) {
            auto *sprite = new tavra::GLESSprite2D;
            sprite->GetPosition() = tavra::Vector3(fixed::FromInt((i * 37) % 440), fixed::FromInt(-((i * 53) % 600)),
                                                   fixed());
            sprite->GetSize() = tavra::Size(fixed::FromInt(40), fixed::FromInt(40));
            sprite->SetColor(tavra::Color(GLubyte(i), GLubyte(255 - i), 128, 255));
            if (i % 2)
                sprite->SetTexture(texture);
            m_camera->Attach(sprite);
        }
        *m_render.GetSurfaceRect() = tavra::Rect(0, 0, kWidth, kHeight);
    }

    ~Page() { delete m_camera; }

    void Update()
    {
        m_list.Clear();
        tavra::UpdateContext context;
        context.DisplayList = &m_list;
        m_camera->Update(context);
    }

    void Render()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (tavra::Node *node : m_list) {
            if (node->GetEffectiveVisibility())
                node->Render(&m_render);
        }
    }

    void Move(int frame) { m_camera->GetPosition() = tavra::Vector3(fixed::FromInt(frame & 7), fixed(), fixed()); }

private:
    tavra::MovieClip m_clip;
    tavra::GLESOrthographicCamera *m_camera;
    tavra::DisplayList m_list;
    tavra::RenderContext m_render;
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
