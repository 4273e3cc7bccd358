// Masks: the scissor box arithmetic, their place in the display list, and what
// they clip when drawn off screen (Xvfb in CI).
#include "tavra/include/GLESMask.h"
#include "tavra/include/GLESOrthographicCamera.h"
#include "tavra/include/GLESPlatform.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/Group.h"
#include "tavra/include/NameHash.h"
#include "tavra/src/BinaryDeserializer.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/tavra/SpriteFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace tavra {
// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of Rect.
// Failed comparisons then show the four numbers.
static void PrintTo(const Rect &r, std::ostream *out) { *out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")"; }
} // namespace tavra

namespace {

using lodrin::fixed;
using rendertest::At;
using rendertest::F;
using rendertest::kBlack;
using rendertest::kBlue;
using rendertest::kGreen;
using rendertest::kRed;
using rendertest::MakeSprite;
using rendertest::Rgb;
using rendertest::Scene;
using tavra::Color;
using tavra::GLESMask;
using tavra::GLESSprite2D;
using tavra::Rect;
using tavra::Size;
using tavra::Vector3;


// A group placed at (x, y) holding one mask of the given rectangle.
GLESMask *MaskAt(tavra::Node *parent, double x, double y, Rect rectangle)
{
    // The position goes on a group because a mask ignores its own. With (10, -20) and a rectangle
    // at 0, 0 the clipped area starts 10 pixels from the left and 20 from the top.
    auto *group = new tavra::Group;
    group->GetPosition() = At(x, y);
    parent->Attach(group);
    auto *mask = new GLESMask;
    mask->GetRectangle() = rectangle;
    group->Attach(mask);
    return mask;
}

// ---------------------------------------------------------------------------
// Without drawing

TEST(GLESMask, RegistersItsRectangleAndType)
{
    GLESMask mask;
    EXPECT_TRUE(mask.TypeOf(u"GLESMask"));
    EXPECT_TRUE(mask.TypeOf(u"Node"));
    EXPECT_EQ(std::u16string(mask.GetTypeName()), u"GLESMask");
    // The list holds the mask's own property and not a copy, so loading the list from a document
    // below changes the mask's rectangle directly.
    EXPECT_EQ(mask.GetPropertyList()->Find(NameHash(u"Rectangle")), &mask.GetRectangle());
    EXPECT_FALSE(mask.GetRectangle().IsAnimatable());
    EXPECT_EQ(mask.GetRectangle().Get(), Rect());
    EXPECT_FALSE(mask.IsOpen());

    // Documents hold the rectangle as four whole numbers.
    testsupport::MovieDocumentNode asset(u"Asset");
    // The property is found by its Name, and Value carries the rectangle. Writing and reading it
    // back covers the whole way from document bytes to the mask.
    asset.Child(std::move(testsupport::MovieDocumentNode(u"Property")
                              .Value(u"Name", u"Rectangle")
                              .Value(u"Value", Rect(3, 4, 50, 60))));
    const auto bytes = testsupport::MovieDocumentWriter::Write(asset);
    tavra::BinaryDeserializer document;
    ASSERT_TRUE(document.LoadFromMemory(bytes.data(), bytes.size(), u"\\Movies\\m.tavra"));
    tavra::IDeserializerNode::Ptr node;
    ASSERT_TRUE(document.GetChild(NameHash(u"Asset"), node));
    EXPECT_TRUE(mask.GetPropertyList()->Load(*node));
    EXPECT_EQ(mask.GetRectangle().Get(), Rect(3, 4, 50, 60));
}

TEST(GLESMask, ThePlatformMakesOneOnceItIsRegistered)
{
    struct MaskPlatform : tavra::GLESPlatform {
        bool Initialize() override
        {
            // The base class goes first, then the mask is added to the types the platform can
            // make.
            GLESPlatform::Initialize();
            RegisterAsset<GLESMask>(u"GLESMask");
            return true;
        }
    } platform;
    platform.Initialize();
    tavra::Asset *asset = nullptr;
    ASSERT_TRUE(platform.CreateAsset(Bstrlib::BString(u"GLESMask"), asset));
    // The asset arrives as a raw pointer. Taking it over before the checks means that a failed one
    // does not leak it.
    std::unique_ptr<tavra::Asset> owned(asset);
    EXPECT_NE(dynamic_cast<GLESMask *>(asset), nullptr);
    // Cleared so that the next check can tell whether a refused name leaves the pointer null.
    // Names are matched by exact case.
    asset = nullptr;
    EXPECT_FALSE(platform.CreateAsset(Bstrlib::BString(u"glesmask"), asset));
    EXPECT_EQ(asset, nullptr);
}

// GL measures a box from the bottom edge, so y is 640 + ty - rectangle y - height. For the second
// case that is 640 - 20 - 7 - 40 = 573, and x is 10 + 5 = 15.
TEST(GLESMask, ScissorBoxes)
{
    struct Case {
        const char *what;
        int32_t tx, ty;
        Rect rectangle;
        bool enclosed;
        Rect enclosing;
        Rect expected;
    } const cases[] = {
        {"at the origin", 0, 0, {0, 0, 100, 50}, false, {}, {0, 590, 100, 50}},
        {"translated and offset", 10, -20, {5, 7, 30, 40}, false, {}, {15, 573, 30, 40}},
        {"inside its outer box", 0, 0, {10, 10, 20, 20}, true, {0, 0, 480, 640}, {10, 610, 20, 20}},
        {"overlapping the outer box", 0, 0, {50, 0, 100, 100}, true, {0, 560, 100, 80}, {50, 560, 50, 80}},
        {"wholly right of it", 300, 0, {0, 0, 10, 10}, true, {0, 0, 100, 640}, {300, 630, 0, 0}},
        {"wholly below it", 0, 0, {0, 600, 10, 10}, true, {0, 500, 480, 140}, {0, 30, 0, 0}},
        {"touching its right edge", 100, 0, {0, 0, 10, 10}, true, {0, 0, 100, 640}, {100, 630, 0, 10}},
        {"touching its bottom edge", 0, 0, {0, 40, 10, 10}, true, {0, 600, 480, 40}, {0, 600, 10, 0}},
        {"with a negative extent", 0, 0, {0, 0, -10, 20}, false, {}, {0, 620, 0, 20}},
    };
    // An enclosing box cuts the result: in the overlapping case 50..150 by 540..640 meets 0..100
    // by 560..640 and leaves 50 by 80. Boxes that only touch lose the extent on that axis, and
    // boxes apart lose both. Extents must never be negative, because glScissor rejects those.
    for (const Case &c : cases) {
        const Rect box = GLESMask::ComputeScissorBox(c.tx, c.ty, c.rectangle, 640, c.enclosed ? &c.enclosing : nullptr);
        EXPECT_EQ(box, c.expected) << c.what;
    }
}

TEST(GLESMask, StandsInTheDisplayListBeforeAndAfterItsSubtree)
{
    Scene scene;
    auto *root = new tavra::Group;
    scene.Attach(root);
    GLESSprite2D *before = MakeSprite(Color(255, 0, 0, 255), 0, 0, 10, 10);
    root->Attach(before);
    GLESMask *mask = MaskAt(root, 0, 0, Rect(0, 0, 10, 10));
    GLESSprite2D *inside = MakeSprite(Color(255, 0, 0, 255), 0, 0, 10, 10);
    auto *innerMask = new GLESMask;
    GLESSprite2D *deeper = MakeSprite(Color(255, 0, 0, 255), 0, 0, 10, 10);
    innerMask->Attach(deeper);
    mask->Attach(inside);
    mask->Attach(innerMask);
    GLESSprite2D *after = MakeSprite(Color(255, 0, 0, 255), 0, 0, 10, 10);
    root->Attach(after);

    tavra::DisplayList &list = scene.Update();
    // The helper returns only the mask, so the group it made is reached through the parent.
    auto *group = static_cast<tavra::Node *>(mask->GetParent());
    // Each mask appears twice, around its subtree, and the inner pair lies within the outer one.
    // Rendering relies on this: the first visit opens the box and the second closes it. The group
    // has a single entry.
    const std::vector<tavra::Node *> expected = {root, before, group, mask, inside, innerMask, deeper, innerMask, mask, after};
    EXPECT_EQ(list.GetNodes(), expected);
    EXPECT_TRUE(mask->IsLoaded());
}

TEST(GLESMask, IsPlacedByItsParentAloneAndChainsVisibility)
{
    Scene scene;
    auto *root = new tavra::Group;
    scene.Attach(root);
    GLESMask *mask = MaskAt(root, 40, -30, Rect(0, 0, 10, 10));
    // Its own transform and opacity have no effect.
    mask->GetPosition() = At(100, -100);
    mask->GetScale() = Vector3(F(3), F(3), F(3));
    mask->GetOpacity() = fixed::FromInt(10);
    GLESSprite2D *child = MakeSprite(Color(255, 0, 0, 255), 5, -6, 10, 10);
    mask->Attach(child);
    scene.Update();
    // Elements 3 and 7 are the x and y translation. They hold the group's 40 and -30, so the
    // mask's own 100 and -100 were left out.
    EXPECT_EQ(mask->GetMaskTransform().m[3], F(40));
    EXPECT_EQ(mask->GetMaskTransform().m[7], F(-30));
    EXPECT_EQ(mask->GetMaskTransform().m[0], fixed::One());
    // The child adds its position to that of the group: 40 + 5 = 45 and -30 - 6 = -36.
    EXPECT_EQ(child->GetWorldTransform().m[3], F(45));
    EXPECT_EQ(child->GetWorldTransform().m[7], F(-36));
    EXPECT_EQ(child->GetRenderOpacity(), fixed::One());

    // Unlike transform and opacity, visibility set on the mask itself does pass down to its
    // children.
    mask->SetVisible(false);
    scene.Update();
    EXPECT_FALSE(mask->GetEffectiveVisibility());
    EXPECT_FALSE(child->GetEffectiveVisibility());
}

TEST(GLESMask, FollowsItsParentWhenMovedUnderAnother)
{
    Scene scene;
    auto *root = new tavra::Group;
    scene.Attach(root);
    auto *left = new tavra::Group;
    left->GetPosition() = At(10, 0);
    auto *right = new tavra::Group;
    right->GetPosition() = At(200, 0);
    root->Attach(left);
    root->Attach(right);
    auto *mask = new GLESMask;
    GLESSprite2D *child = MakeSprite(Color(255, 0, 0, 255), 1, 0, 10, 10);
    mask->Attach(child);
    left->Attach(mask);
    scene.Update();
    // The second update lets transforms settle. After the move neither group has changed, so the
    // mask has to notice the new parent by itself.
    scene.Update();  // nothing above changes any more
    EXPECT_EQ(child->GetWorldTransform().m[3], F(11));

    // The mask leaves its old parent before it joins the new one. Its child should then go from 10
    // + 1 = 11 to 200 + 1 = 201.
    ASSERT_TRUE(left->Detach(mask));
    ASSERT_TRUE(right->Attach(mask));
    scene.Update();
    EXPECT_EQ(mask->GetMaskTransform().m[3], F(200));
    EXPECT_EQ(child->GetWorldTransform().m[3], F(201));
}

TEST(GLESMask, OutsideItsFrameWindowItUnloadsAndLeavesTheList)
{
    Scene scene;
    auto *root = new tavra::Group;
    scene.Attach(root);
    GLESMask *mask = MaskAt(root, 0, 0, Rect(0, 0, 10, 10));
    scene.Update();
    EXPECT_TRUE(mask->IsLoaded());
    // The window now starts at frame 5, which the scene has not reached, so the update unloads the
    // mask and drops both of its entries.
    mask->SetInFrame(5);
    tavra::DisplayList &list = scene.Update();
    EXPECT_FALSE(mask->IsLoaded());
    EXPECT_FALSE(list.Contains(mask));
}

// ---------------------------------------------------------------------------
// Drawn under the default 2D camera: scene x 0..480, y 0..-640 on 480 x 640 pixels

class MaskRender : public rendertest::StageFixture {
protected:
    tavra::GLESOrthographicCamera *Camera(Scene &scene)
    {
        auto *camera = new tavra::GLESOrthographicCamera;
        scene.Attach(camera);
        return camera;
    }

    Rect ScissorBox() const
    {
        // Reads the box back from GL, so the tests see what is really in force and not what the
        // mask has calculated.
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        return Rect(box[0], box[1], box[2], box[3]);
    }
};

TEST_F(MaskRender, ClipsItsSubtreeAndNothingElse)
{
    Scene scene;
    tavra::GLESOrthographicCamera *camera = Camera(scene);
    GLESMask *mask = MaskAt(camera, 10, -20, Rect(0, 0, 100, 50));
    // The sprite reaches beyond the mask on all four sides, so the edges seen on screen are those
    // of the mask.
    mask->Attach(MakeSprite(Color(255, 0, 0, 255), -100, 100, 480, 640));
    // Drawn after the mask closed: not clipped.
    camera->Attach(MakeSprite(Color(0, 0, 255, 255), 300, -400, 20, 20));
    Frame(scene);

    // The mask covers columns 10 to 109 and rows 20 to 69. The first two checks take opposite
    // corners inside, the next four lie one pixel outside each edge.
    EXPECT_EQ(Pixel(10, 20), kRed);
    EXPECT_EQ(Pixel(109, 69), kRed);
    EXPECT_EQ(Pixel(9, 40), kBlack);
    EXPECT_EQ(Pixel(110, 40), kBlack);
    EXPECT_EQ(Pixel(50, 19), kBlack);
    EXPECT_EQ(Pixel(50, 70), kBlack);
    EXPECT_EQ(Pixel(310, 410), kBlue);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(m_context.GetScissorCount(), 0);
}

TEST_F(MaskRender, NestedMasksClipToBothBoxes)
{
    Scene scene;
    tavra::GLESOrthographicCamera *camera = Camera(scene);
    GLESMask *outer = MaskAt(camera, 0, 0, Rect(0, 0, 100, 100));
    // Placed at 50, 50 inside an outer box of 100 by 100, the inner mask keeps only columns and
    // rows 50 to 99.
    GLESMask *inner = MaskAt(outer, 50, -50, Rect(0, 0, 100, 100));
    // The offset cancels the mask's position, so the sprite covers the screen from its top left
    // corner and only the clipping limits the green.
    inner->Attach(MakeSprite(Color(0, 255, 0, 255), -50, 50, 480, 640));
    // Back in the outer box only.
    outer->Attach(MakeSprite(Color(255, 0, 0, 255), 0, -90, 480, 640));
    // An inner mask wholly outside its outer one draws nothing of its subtree.
    GLESMask *outside = MaskAt(outer, 200, 0, Rect(0, 0, 50, 50));
    // This sprite also covers the whole screen. If an empty intersection were taken as no
    // clipping, blue would show at 10, 10 or at 225, 25.
    outside->Attach(MakeSprite(Color(0, 0, 255, 255), -200, 0, 480, 640));
    Frame(scene);

    EXPECT_EQ(Pixel(25, 25), kBlack);
    EXPECT_EQ(Pixel(50, 50), kGreen);
    // Row 89 is the last one before the red sprite, which is drawn later and covers rows 90 to 99
    // of the outer box.
    EXPECT_EQ(Pixel(99, 89), kGreen);
    EXPECT_EQ(Pixel(100, 60), kBlack);
    EXPECT_EQ(Pixel(60, 100), kBlack);
    EXPECT_EQ(Pixel(10, 95), kRed);
    EXPECT_EQ(Pixel(99, 99), kRed);
    EXPECT_EQ(Pixel(10, 100), kBlack);
    EXPECT_EQ(Pixel(225, 25), kBlack);
    EXPECT_EQ(Pixel(10, 10), kBlack);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(MaskRender, EachRenderOpensOrClosesAndRestoresTheEnclosingBox)
{
    Scene scene;
    tavra::GLESOrthographicCamera *camera = Camera(scene);
    GLESMask *outer = MaskAt(camera, 0, 0, Rect(0, 0, 100, 50));
    GLESMask *inner = MaskAt(outer, 10, -10, Rect(0, 0, 20, 20));
    scene.Update();

    // Render is called by hand here, so the GL state can be read between opening and closing,
    // which a whole frame would hide.
    outer->Render(&m_context);
    EXPECT_TRUE(outer->IsOpen());
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(ScissorBox(), Rect(0, 590, 100, 50));
    inner->Render(&m_context);
    // The inner box is at 10, 10 from the top left and 20 high, so its y is 640 - 10 - 20 = 610.
    EXPECT_EQ(ScissorBox(), Rect(10, 610, 20, 20));
    EXPECT_EQ(m_context.GetScissorCount(), 2);
    // Closing the inner mask must put back the outer box and leave the scissor test on, since the
    // rest of the outer subtree is still to be drawn.
    inner->Render(&m_context);
    EXPECT_FALSE(inner->IsOpen());
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(ScissorBox(), Rect(0, 590, 100, 50));
    outer->Render(&m_context);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(m_context.GetScissorCount(), 0);

    // A frame that ended with a box still open: the next update closes the
    // mask's account, and the stage starts the next frame unclipped.
    outer->Render(&m_context);
    scene.Update();
    EXPECT_FALSE(outer->IsOpen());
    m_stage->BeginScene(&m_context);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // The context still carries the box that was never closed. A new one drops it, and the surface
    // rectangle then has to be set again.
    m_context = tavra::RenderContext();
    *m_context.GetSurfaceRect() = Rect(0, 0, kWidth, kHeight);
}

TEST_F(MaskRender, AHiddenMaskStillPushesAndPops)
{
    Scene scene;
    tavra::GLESOrthographicCamera *camera = Camera(scene);
    GLESMask *mask = MaskAt(camera, 0, 0, Rect(0, 0, 30, 30));
    GLESSprite2D *child = MakeSprite(Color(255, 0, 0, 255), 0, 0, 30, 30);
    mask->Attach(child);
    mask->SetVisible(false);
    Frame(scene);
    EXPECT_FALSE(child->GetEffectiveVisibility());
    EXPECT_EQ(Pixel(15, 15), kBlack);

    // A mask that skipped its push while hidden would no longer match the two visits of the
    // display list, so visibility must not affect the box count.
    mask->Render(&m_context);
    EXPECT_EQ(m_context.GetScissorCount(), 1);
    EXPECT_EQ(ScissorBox(), Rect(0, 610, 30, 30));
    mask->Render(&m_context);
    EXPECT_EQ(m_context.GetScissorCount(), 0);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(MaskRender, UsesTheWholePixelsOfItsTranslationOnly)
{
    struct Case {
        double x, y;
        Rect expected;
    } const cases[] = {
        {-0.5, 0, {-1, 630, 10, 10}},
        {2.75, -3.25, {2, 626, 10, 10}},
        {0, -0.5, {0, 629, 10, 10}},
    };
    for (const Case &c : cases) {
        // Each case has its own scene, but the render context is shared, so the second Render must
        // close the box before the next case starts.
        Scene scene;
        tavra::GLESOrthographicCamera *camera = Camera(scene);
        GLESMask *mask = MaskAt(camera, c.x, c.y, Rect(0, 0, 10, 10));
        scene.Update();
        mask->Render(&m_context);
        EXPECT_EQ(ScissorBox(), c.expected) << c.x << ", " << c.y;
        mask->Render(&m_context);
    }

    // Rotation and scale above it move nothing but the translation.
    Scene scene;
    tavra::GLESOrthographicCamera *camera = Camera(scene);
    auto *turned = new tavra::Group;
    // The group's position gives x = 20 and y = 640 - 20 - 10 = 610. The box stays upright and 10
    // by 10, although the scale of 2 applies to everything else below the group.
    turned->GetPosition() = At(20, -20);
    turned->GetRotation() = Vector3(fixed(), fixed(), F(45));
    turned->GetScale() = Vector3(F(2), F(2), F(1));
    camera->Attach(turned);
    auto *mask = new GLESMask;
    // The mask hangs directly under the turned group, so its parent's transform includes the
    // rotation and scale that the box must leave out.
    mask->GetRectangle() = Rect(0, 0, 10, 10);
    turned->Attach(mask);
    scene.Update();
    mask->Render(&m_context);
    EXPECT_EQ(ScissorBox(), Rect(20, 610, 10, 10));
    mask->Render(&m_context);
}

} // namespace
