// A clip's display list drawn grouped by drawing state: quads move before earlier
// ones only where their pictures do not meet, so the picture is the one drawn in
// list order; nothing else moves, and a projection with depth or perspective keeps
// the order as it is.
#include "tavra/include/DrawOrder.h"
#include "tests/tavra/SpriteFixture.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rendertest::MakeSprite;
using rendertest::MakeTexture;
using rendertest::Scene;
using tavra::Color;
using tavra::DrawnQuad;

// A node that says it is a plain quad of a given state and place, and records when
// it is drawn.
class RecordingQuad : public tavra::Node {
public:
    RecordingQuad(std::string name, std::uint32_t texture, int x, int y, std::vector<std::string> &drawn,
                  bool plain = true)
        : m_name(std::move(name)), m_texture(texture), m_x(x), m_y(y), m_drawn(drawn), m_plain(plain)
    {}
    void Render(tavra::RenderContext *) override { m_drawn.push_back(m_name); }
    bool GetDrawnQuad(DrawnQuad &quad) override
    {
        if (!m_plain)
            return false;
        quad.texture = m_texture;
        quad.blend = 0;
        // 10 x 10 at (x, y), ends included.
        quad.x0 = m_x << 16;
        quad.y0 = m_y << 16;
        quad.x1 = (m_x + 10) << 16;
        quad.y1 = (m_y + 10) << 16;
        return true;
    }

private:
    std::string m_name;
    std::uint32_t m_texture;
    int m_x, m_y;
    std::vector<std::string> &m_drawn;
    bool m_plain;
};

struct Placed {
    const char *name;
    std::uint32_t texture; // the state: 1 or 2
    int x, y;
    bool plain = true;
    bool visible = true;
};

class DrawOrderTest : public rendertest::TracedStageFixture {
protected:
    // Draws the nodes (as a clip's list) under a projection; the names in drawing order.
    std::vector<std::string> Draw(const std::vector<Placed> &placed, bool perspective = false)
    {
        std::vector<std::string> drawn;
        std::vector<std::unique_ptr<RecordingQuad>> nodes;
        tavra::DisplayList list;
        for (const Placed &p : placed) {
            nodes.push_back(std::make_unique<RecordingQuad>(p.name, p.texture, p.x, p.y, drawn, p.plain));
            nodes.back()->SetVisible(p.visible);
            list.Add(nodes.back().get());
        }
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        if (perspective)
            glFrustumf(-1, 1, -1, 1, 1, 100);
        else
            glOrthof(0, 480, -640, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        const int count = tavra::DrawOrder::Render(list, &m_context);
        EXPECT_EQ(count, int(drawn.size()));
        return drawn;
    }
};

TEST_F(DrawOrderTest, QuadsGoWithTheirStateOnlyPastQuadsTheyDoNotMeet)
{
    const struct {
        const char *what;
        std::vector<Placed> placed;
        bool perspective;
        std::vector<std::string> order;
    } cases[] = {
        {"apart: each state once",
         {{"a1", 1, 0, 0}, {"b1", 2, 100, 0}, {"a2", 1, 200, 0}, {"b2", 2, 300, 0}, {"a3", 1, 400, 0}},
         false,
         {"a1", "a2", "a3", "b1", "b2"}},
        {"a quad over the one before keeps its place after it",
         {{"a1", 1, 0, 0}, {"b1", 2, 100, 0}, {"a2", 1, 105, 5}, {"b2", 2, 300, 0}},
         false,
         {"a1", "b1", "b2", "a2"}},
        {"touching edges count as meeting",
         {{"a1", 1, 0, 0}, {"b1", 2, 50, 0}, {"a2", 1, 60, 0}},
         false,
         {"a1", "b1", "a2"}},
        {"a node that is no plain quad keeps its place and ends the run",
         {{"a1", 1, 0, 0},
          {"b1", 2, 100, 0},
          {"a2", 1, 200, 0},
          {"x", 0, 0, 0, false},
          {"a3", 1, 300, 0},
          {"b2", 2, 400, 0},
          {"a4", 1, 0, 100}},
         false,
         {"a1", "a2", "b1", "x", "a3", "a4", "b2"}},
        {"hidden nodes are not drawn and do not end a run",
         {{"a1", 1, 0, 0}, {"h", 0, 0, 0, false, false}, {"b1", 2, 100, 0}, {"a2", 1, 200, 0}},
         false,
         {"a1", "a2", "b1"}},
        {"two quads are drawn as they come", {{"b1", 2, 0, 0}, {"a1", 1, 100, 0}}, false, {"b1", "a1"}},
        {"a perspective keeps the list's order",
         {{"a1", 1, 0, 0}, {"b1", 2, 100, 0}, {"a2", 1, 200, 0}},
         true,
         {"a1", "b1", "a2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Draw(c.placed, c.perspective), c.order);
    }
}

TEST_F(DrawOrderTest, TheGroupedPictureIsTheListOrdersPicture)
{
    // Textured and coloured sprites by turns, overlapping in places, some of them
    // translucent: the picture drawn grouped must be the picture drawn in order.
    const tavra::SPTextureResource texture =
        MakeTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 200, 0, 0, 255, 255, 255, 255, 255, 128});
    Scene scene;
    std::vector<tavra::Node *> sprites;
    for (int i = 0; i < 120; ++i) {
        const GLubyte alpha = i % 5 == 0 ? 140 : 255;
        tavra::GLESSprite2D *sprite = MakeSprite(Color(GLubyte(i * 37), GLubyte(255 - i), GLubyte(i * 11), alpha),
                                                 (i * 37) % 440, -((i * 53) % 600), 40, 40);
        if (i % 2)
            sprite->SetTexture(texture);
        sprites.push_back(sprite);
    }
    auto *camera = new tavra::GLESOrthographicCamera;
    scene.Attach(camera);
    for (tavra::Node *sprite : sprites)
        camera->Attach(sprite);

    Frame(scene);
    const std::vector<rendertest::Rgb> inOrder = Snapshot();
    tavra::DisplayList &list = scene.Update();
    m_stage->BeginScene(&m_context);
    EXPECT_EQ(tavra::DrawOrder::Render(list, &m_context), 121) << "the camera and every sprite";
    glFinish();
    const std::vector<rendertest::Rgb> grouped = Snapshot();
    ASSERT_EQ(grouped.size(), inOrder.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < grouped.size(); ++i)
        differing += grouped[i] != inOrder[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_NE(inOrder[size_t(20) * kWidth + 20], rendertest::kBlack) << "the sprites were drawn";
}

} // namespace
