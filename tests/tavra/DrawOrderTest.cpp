// A clip's display list drawn grouped by drawing state: quads move before earlier
// ones only where their pictures do not meet, so the picture is the one drawn in
// list order; nothing else moves, and a projection with depth or perspective keeps
// the order as it is.
#include "tavra/include/DrawOrder.h"
#include "tests/tavra/SpriteFixture.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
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
                  bool plain = true, bool together = false)
        : m_name(std::move(name)), m_texture(texture), m_x(x), m_y(y), m_drawn(drawn), m_plain(plain),
          m_together(together)
    {}
    void Render(tavra::RenderContext *) override { m_drawn.push_back(m_name); }
    bool GetDrawnQuad(DrawnQuad &quad) override
    {
        if (!m_plain)
            return false;
        // Quads drawn together are recorded as one entry, "a1+a2".
        if (m_together)
            quad.drawMany = [](tavra::Node *const *nodes, std::size_t count, tavra::RenderContext *) {
                auto *first = static_cast<RecordingQuad *>(nodes[0]);
                std::string names;
                for (std::size_t i = 0; i < count; ++i)
                    names += (i ? "+" : "") + static_cast<RecordingQuad *>(nodes[i])->m_name;
                first->m_drawn.push_back(names);
            };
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
    bool m_together;
};

struct Placed {
    const char *name;
    std::uint32_t texture; // the state: 1 or 2
    int x, y;
    bool plain = true;
    bool visible = true;
    bool together = false; // drawn with the others of its state in one go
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
            nodes.push_back(std::make_unique<RecordingQuad>(p.name, p.texture, p.x, p.y, drawn, p.plain, p.together));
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
        int quads = 0;
        for (const std::string &entry : drawn)
            quads += 1 + int(std::count(entry.begin(), entry.end(), '+'));
        EXPECT_EQ(count, quads);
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
        {"a kind that draws its quads together gets each group whole, in order",
         {{"a1", 1, 0, 0, true, true, true},
          {"b1", 2, 100, 0, true, true, true},
          {"a2", 1, 200, 0, true, true, true},
          {"b2", 2, 105, 5, true, true, true},
          {"a3", 1, 400, 0, true, true, true}},
         false,
         {"a1+a2+a3", "b1+b2"}},
        {"a group of one, or of a kind that cannot, is drawn by its Render",
         {{"a1", 1, 0, 0, true, true, true},
          {"b1", 2, 100, 0, true, true, true},
          {"c1", 3, 200, 0},
          {"c2", 3, 300, 0},
          {"a2", 1, 400, 0}},
         false,
         {"a1", "b1", "c1", "c2", "a2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Draw(c.placed, c.perspective), c.order);
    }
}

TEST_F(DrawOrderTest, TheGroupedPictureIsTheListOrdersPicture)
{
    // Textured and coloured sprites by turns, overlapping in places, some of them
    // translucent, turned, scaled or between pixels: the picture drawn grouped (each
    // group of sprites one draw, their corners placed on the CPU) must be the
    // picture drawn in order, one sprite at a time under its own matrix.
    const tavra::SPTextureResource texture =
        MakeTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 200, 0, 0, 255, 255, 255, 255, 255, 128});
    Scene scene;
    std::vector<tavra::Node *> sprites;
    for (int i = 0; i < 120; ++i) {
        const GLubyte alpha = i % 5 == 0 ? 140 : 255;
        const double between = i % 4 == 3 ? 0.37 : 0;
        tavra::GLESSprite2D *sprite = MakeSprite(Color(GLubyte(i * 37), GLubyte(255 - i), GLubyte(i * 11), alpha),
                                                 (i * 37) % 440 + between, -((i * 53) % 600) - between, 40, 40);
        if (i % 2)
            sprite->SetTexture(texture);
        if (i % 6 == 0)
            sprite->GetRotation() = rendertest::At(0, 0, (i * 7) % 90 + 0.5);
        if (i % 7 == 2)
            sprite->GetScale() = rendertest::At(1.3, 0.7, 1);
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
