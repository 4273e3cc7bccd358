#pragma once
// A movie played end to end on an on-screen window of the test's own (Xvfb in
// CI): the window and a GL stage that keeps each frame's picture, a document
// written into the test's folder and loaded, and passes on the fake clock with
// exactly one update due each.
#include "platform/clock/Clock.h"
#include "platform/window/Window.h"
#include "tavra/include/Color.h"
#include "tavra/include/GLESStage.h"
#include "tavra/include/Movie.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/Scene.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentNode.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/tavra/RenderTestScene.h"

#include <GLES/gl.h>
#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace playtest {

using rendertest::Rgb;

inline bool Near(const Rgb &a, const tavra::Color &b, int tolerance = 4)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Keeps each frame's picture as it was before presenting: the back buffer is
// undefined once swapped.
class CapturingStage : public tavra::GLESStage {
public:
    CapturingStage(int width, int height) : m_width(width), m_height(height) {}

    bool EndScene() override
    {
        ++frames;
        glFinish();
        picture.assign(size_t(m_width) * m_height * 4, 0);
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
        return GLESStage::EndScene();
    }

    // x, y from the top-left corner of the window.
    Rgb Pixel(int x, int y) const
    {
        const size_t at = (size_t(m_height - 1 - y) * m_width + size_t(x)) * 4;
        return {picture[at], picture[at + 1], picture[at + 2]};
    }

    int frames = 0;
    std::vector<uint8_t> picture;

private:
    int m_width;
    int m_height;
};

// A fixture (over Base) with the window, the stage and the movie. Its set-up
// calls OpenWindow and then, unless the test was skipped, LoadMovie, each under
// ASSERT_NO_FATAL_FAILURE; its tear-down calls CloseWindow.
template <class Base = ::testing::Test>
class OnScreenMovie : public Base {
protected:
    OnScreenMovie(int width, int height) : stage(width, height), m_width(width), m_height(height) {}

    // Starts the fake clock and opens the window with the stage on it; without
    // an X display the test is skipped.
    void OpenWindow(const char16_t *windowClass, const char16_t *title)
    {
        platform::clock::SetFake(true);
        static std::map<std::u16string, bool> registered;
        const auto [known, added] = registered.try_emplace(windowClass, false);
        if (added)
            known->second = platform::window::RegisterClass(windowClass, &platform::window::DefWindowProc);
        ASSERT_TRUE(known->second);
        hwnd = platform::window::CreateWindow(
            windowClass, {.title = title, .width = m_width, .height = m_height, .onScreen = true});
        if (!hwnd) {
            if (!std::getenv("DISPLAY"))
                GTEST_SKIP() << "no X display";
            FAIL() << "no on-screen window";
        }
        ASSERT_TRUE(stage.Initialize(hwnd));
        *context.GetSurfaceRect() = tavra::Rect(0, 0, m_width, m_height);
    }

    // Writes the document into the test's folder under name and loads it.
    void LoadMovie(const std::string &name, const testsupport::MovieDocumentNode &document)
    {
        testsupport::MovieDocumentWriter::WriteFile(folder.HostPath(name),
                                                    testsupport::MovieDocumentWriter::Write(document));
        movie = new tavra::Movie;
        ASSERT_TRUE(movie->Initialize(hwnd));
        ASSERT_TRUE(movie->Load(folder.EnginePath(std::u16string(name.begin(), name.end())).c_str(), u"en-US"));
        ASSERT_NE(movie->GetActiveScene(), nullptr);
    }

    void CloseWindow()
    {
        // The textures go while the stage's context is still current.
        movie.reset();
        if (hwnd)
            platform::window::DestroyWindow(hwnd);
        platform::clock::SetFake(false);
    }

    // One pass with exactly one update due; answers whether the movie wants another.
    bool Pass()
    {
        platform::clock::AdvanceFake(kStepNs);
        return movie->UpdateAndRender(&stage, &context);
    }

    // A little more than one 1/30 s interval, less than two.
    static constexpr int64_t kStepNs = 33'400'000;

    testsupport::MovieDocumentFolder folder;
    platform::window::HWND hwnd = nullptr;
    CapturingStage stage;
    tavra::RenderContext context;
    boost::intrusive_ptr<tavra::Movie> movie;

private:
    int m_width;
    int m_height;
};

} // namespace playtest
