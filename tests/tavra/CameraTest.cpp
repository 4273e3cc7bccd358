// Cameras: their matrices, their place in the update pass, and hit tests that
// agree with what is drawn (off screen; Xvfb in CI).
#include "tavra/include/GLESOrthographicCamera.h"
#include "tavra/include/GLESPerspectiveCamera.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/NameHash.h"
#include "tests/tavra/SpriteFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using lodrin::fixed;
using rendertest::kBlack;
using rendertest::kRed;
using rendertest::At;
using rendertest::F;
using rendertest::Rgb;
using rendertest::Scene;
using tavra::Color;
using tavra::GLESBaseCamera;
using tavra::GLESOrthographicCamera;
using tavra::GLESPerspectiveCamera;
using tavra::GLESSprite2D;
using tavra::Matrix4;
using tavra::Point;
using tavra::RectF;
using tavra::Size;
using tavra::Vector3;

// Turns 16.16 into double. Raw 65536 is 1.0, and dividing by a power of two loses nothing, so
// tolerances used with it cover only rounding made elsewhere.
double D(fixed value) { return value.Raw() / 65536.0; }

// Red is the default because the render checks look for kRed. The tests hand the raw pointer to a
// scene or a parent node with Attach and do not delete it themselves.
GLESSprite2D *MakeSprite(double x, double y, double w, double h, Color color = Color(255, 0, 0, 255))
{
    return rendertest::MakeSprite(color, x, y, w, h);
}

// ---------------------------------------------------------------------------
// Matrices and properties

TEST(Camera, OrthographicDefaults)
{
    GLESOrthographicCamera camera;
    EXPECT_EQ(std::u16string(camera.GetTypeName()), u"2D Camera");
    for (const char16_t *type : {u"Node", u"GLESBaseCamera", u"2D Camera"})
        EXPECT_TRUE(camera.TypeOf(type));
    const std::pair<const char16_t *, double> properties[] = {
        {u"View Left", 0},      {u"View Right", 480},    {u"View Top", 0},
        {u"View Bottom", -640}, {u"Clipping Start", -1}, {u"Clipping End", 1},
    };
    for (const auto &[name, value] : properties) {
        auto *property = dynamic_cast<tavra::FixedProperty *>(camera.GetPropertyList()->Find(NameHash(name)));
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->Get(), F(value));
        EXPECT_FALSE(property->IsAnimatable());
    }
    // The list must return the address of the camera's own member, so that setting the property by
    // name and through the getter changes the same value.
    EXPECT_EQ(camera.GetPropertyList()->Find(NameHash(u"Viewport")), &camera.GetViewport());
    EXPECT_EQ(camera.GetViewport().Get(), RectF(F(0), F(0), F(480), F(640)));
    EXPECT_TRUE(camera.IsProjectionDirty());
    EXPECT_TRUE(camera.IsViewDirty());

    camera.UpdateProjection();
    camera.UpdateView();
    EXPECT_FALSE(camera.IsProjectionDirty());
    EXPECT_FALSE(camera.IsViewDirty());
    EXPECT_EQ(camera.GetViewMatrix(), Matrix4::Identity());
    const Matrix4 &p = camera.GetProjectionMatrix();
    // Raw 16.16 entries in row order, the offsets at 3 and 7. 2/480 * 65536 is 273.07, cut to 273,
    // and 2/640 * 65536 is 204.8, cut to 204.
    const int32_t expected[16] = {273, 0, 0, -65536, 0, 204, 0, 65536, 0, 0, -65536, 0, 0, 0, 0, 65536};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p.m[i].Raw(), expected[i]) << "entry " << i;
    // The view rectangle's corners reach the corners of clip space.
    const Vector3 topLeft = Matrix4::TransformPoint(p, At(0, 0));
    const Vector3 bottomRight = Matrix4::TransformPoint(p, At(480, -640));
    EXPECT_EQ(topLeft, At(-1, 1));
    // 2/480 and 2/640 are a little short in 16.16.
    EXPECT_NEAR(D(bottomRight.x), 1, 0.01);
    // 204 * 640 / 65536 is about 1.992, so y ends near -0.992, just within the tolerance.
    EXPECT_NEAR(D(bottomRight.y), -1, 0.01);
}

TEST(Camera, PerspectiveDefaults)
{
    GLESPerspectiveCamera camera;
    EXPECT_EQ(std::u16string(camera.GetTypeName()), u"3D Camera");
    EXPECT_TRUE(camera.TypeOf(u"GLESPerspectiveCamera"));
    EXPECT_TRUE(camera.TypeOf(u"GLESBaseCamera"));
    // 0.1 * 65536 is 6553.6, cut to 6553.
    EXPECT_EQ(camera.GetClippingStart().Get().Raw(), 6553);
    EXPECT_EQ(camera.GetClippingEnd().Get(), F(100));
    const std::pair<const char16_t *, tavra::PropertyBase *> animatable[] = {
        {u"Camera Position", &camera.GetCameraPosition()},
        {u"Look At Position", &camera.GetLookAtPosition()},
        {u"Up Vector", &camera.GetUpVector()},
        {u"Viewing Angle", &camera.GetViewingAngle()},
    };
    for (const auto &[name, property] : animatable) {
        EXPECT_EQ(camera.GetPropertyList()->Find(NameHash(name)), property);
        EXPECT_TRUE(property->IsAnimatable());
    }
    EXPECT_EQ(camera.GetCameraPosition().Get(), At(0, 0, -1));
    EXPECT_EQ(camera.GetUpVector().Get(), At(0, 1, 0));
    EXPECT_EQ(camera.GetViewingAngle().Get(), F(45));

    camera.UpdateProjection();
    const Matrix4 &p = camera.GetProjectionMatrix();
    // aspect -0.75; top just below 0.1 since the fixed-point tangent of 45 degrees is below 1.
    const double top = 0.1 * D(fixed::Tan(F(45) * fixed::FromRaw(1144)));
    // The tangent takes the whole viewing angle, not half of it; 1144 raw is pi/180 rounded to
    // 16.16.
    EXPECT_LT(top, 0.1);
    // The right edge is top * aspect, so the negative aspect makes this entry about -1.333 and
    // mirrors x. The depth entries follow from near 0.1 and far 100: -(100 + 0.1) / (100 - 0.1) is
    // about -1.002, and -2 * 100 * 0.1 / 99.9 about -0.2.
    EXPECT_NEAR(D(p.m[0]), 0.1 / (top * -0.75), 0.002);
    EXPECT_NEAR(D(p.m[5]), 0.1 / top, 0.002);
    EXPECT_NEAR(D(p.m[10]), -100.1 / 99.9, 0.001);
    EXPECT_NEAR(D(p.m[11]), -20.0 / 99.9, 0.001);
    // Puts -z into w, so that the division by w shrinks things with their distance along negative
    // z.
    EXPECT_EQ(p.m[14], -fixed::One());
    for (int zero : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15})
        EXPECT_EQ(p.m[zero], fixed()) << "entry " << zero;

    // The view: rotated first, then moved by -eye.
    camera.GetCameraPosition() = At(0, 0, 1);
    camera.UpdateView();
    EXPECT_EQ(camera.GetViewMatrix(), Matrix4::Translation(F(0), F(0), F(-1)));
}

TEST(Camera, GlViewportCountsItsYUpwardsFromTheSurfaceTop)
{
    GLESOrthographicCamera camera;
    tavra::RenderContext context;
    *context.GetSurfaceRect() = tavra::Rect(0, 0, 480, 640);
    EXPECT_EQ(camera.GetGLViewport(context), tavra::Rect(0, 0, 480, 640));
    camera.GetViewport() = RectF(F(0), F(100), F(480), F(200));
    // The offset is surface height plus viewport y less viewport height: 640 + 100 - 200 = 540.
    EXPECT_EQ(camera.GetGLViewport(context), tavra::Rect(0, 540, 480, 200));
    camera.GetViewport() = RectF(F(10.75), F(20.5), F(100.9), F(50));
    // Fractions are dropped, not rounded: 10.75 gives 10 and 100.9 gives 100, while 640 + 20 - 50
    // gives 610.
    EXPECT_EQ(camera.GetGLViewport(context), tavra::Rect(10, 610, 100, 50));
}

TEST(Camera, MatricesAreRebuiltOnlyAfterSubscribedChanges)
{
    Scene scene;
    auto *camera = new GLESPerspectiveCamera;
    scene.Attach(camera);
    scene.Update();
    EXPECT_FALSE(camera->IsProjectionDirty());
    // Loading marks the view dirty after the first update has built it.
    scene.Update();
    EXPECT_FALSE(camera->IsViewDirty());
    // A copy, not a reference, so that the comparisons below see the matrix as it was before later
    // rebuilds.
    const Matrix4 projection = camera->GetProjectionMatrix();

    camera->GetViewport() = RectF(F(0), F(0), F(10), F(10));
    // The viewport only places the picture on the surface and does not enter the projection, so
    // changing it must not cost a rebuild.
    EXPECT_FALSE(camera->IsProjectionDirty());
    camera->GetCameraPosition() = At(0, 0, 5);
    EXPECT_TRUE(camera->IsViewDirty());
    EXPECT_FALSE(camera->IsProjectionDirty());
    scene.Update();
    EXPECT_FALSE(camera->IsViewDirty());
    EXPECT_EQ(camera->GetViewMatrix(), Matrix4::Translation(F(0), F(0), F(-5)));
    EXPECT_EQ(camera->GetProjectionMatrix(), projection);

    camera->GetViewingAngle() = F(30);
    EXPECT_TRUE(camera->IsProjectionDirty());
    scene.Update();
    EXPECT_FALSE(camera->GetProjectionMatrix() == projection);

    camera->GetViewRight() = F(960);
    EXPECT_TRUE(camera->IsProjectionDirty());
}

TEST(Camera, RestartsTheTransformChainAndHandsItselfToItsSubtree)
{
    // The tree is parent > outer > (a, inner > b, c), so that one camera lies inside another and c
    // follows the nested one.
    Scene scene;
    GLESSprite2D *parent = MakeSprite(50, -60, 10, 10);
    parent->GetOpacity() = F(50);
    auto *outer = new GLESOrthographicCamera;
    outer->GetPosition() = At(5, 0);
    GLESSprite2D *a = MakeSprite(10, -20, 10, 10);
    auto *inner = new GLESOrthographicCamera;
    GLESSprite2D *b = MakeSprite(1, -2, 10, 10);
    GLESSprite2D *c = MakeSprite(3, -4, 10, 10);
    scene.Attach(parent);
    parent->Attach(outer);
    outer->Attach(a);
    outer->Attach(inner);
    inner->Attach(b);
    outer->Attach(c);

    const tavra::DisplayList &list = scene.Update();
    // outer is listed a second time after inner's subtree. The repeat puts outer back in force for
    // c, which would otherwise come under inner.
    const std::vector<tavra::Node *> expected = {parent, outer, a, inner, b, outer, c};
    EXPECT_EQ(list.GetNodes(), expected);

    EXPECT_EQ(parent->GetCamera(), nullptr);
    // A camera records the camera around it, not itself, so the outermost has none while inner has
    // outer.
    EXPECT_EQ(outer->GetCamera(), nullptr);
    EXPECT_EQ(a->GetCamera(), outer);
    EXPECT_EQ(inner->GetCamera(), outer);
    EXPECT_EQ(b->GetCamera(), inner);
    EXPECT_EQ(c->GetCamera(), outer);
    // The parent's transform does not reach below a camera; its opacity does.
    EXPECT_EQ(a->GetWorldTransform(), Matrix4::Translation(F(15), F(-20), F(0)));
    // b keeps its own (1, -2): inner restarts the chain, so outer's 5 reaches a (5 + 10 = 15) but
    // not b.
    EXPECT_EQ(b->GetWorldTransform(), Matrix4::Translation(F(1), F(-2), F(0)));
    // Opacity is set in percent and read back as a fraction: the parent's 50 arrives as 0.5 in
    // both subtrees.
    EXPECT_EQ(a->GetRenderOpacity(), F(0.5));
    EXPECT_EQ(b->GetRenderOpacity(), F(0.5));

    // Moving the camera moves its subtree at the next update.
    outer->GetPosition() = At(100, 0);
    scene.Update();
    EXPECT_EQ(a->GetWorldTransform(), Matrix4::Translation(F(110), F(-20), F(0)));
    EXPECT_EQ(b->GetWorldTransform(), Matrix4::Translation(F(1), F(-2), F(0)));
}

TEST(Camera, OutsideItsFrameWindowItsSubtreeIsNotUpdated)
{
    Scene scene;
    auto *camera = new GLESOrthographicCamera;
    GLESSprite2D *sprite = MakeSprite(0, 0, 10, 10);
    scene.Attach(camera);
    camera->Attach(sprite);
    // The camera's window starts later than the first update. IsLoaded staying false shows that
    // the sprite was not reached at all, rather than merely left out of the list.
    camera->SetInFrame(2);
    EXPECT_TRUE(scene.Update().IsEmpty());
    EXPECT_FALSE(sprite->IsLoaded());
}

// ---------------------------------------------------------------------------
// Hit tests without drawing

TEST(CameraHitTest, TwoDimensionalCases)
{
    Scene scene;
    auto *camera = new GLESOrthographicCamera;
    GLESSprite2D *sprite = MakeSprite(10, -20, 100, 50);
    GLESSprite2D *turned = MakeSprite(200, -300, 100, 50);
    // The pivot is given in the sprite's own space, where going down means negative y: (50, -25)
    // is the middle of 100 x 50.
    turned->GetCenter() = At(50, -25);
    turned->GetRotation() = At(0, 0, 90);
    GLESSprite2D *flat = MakeSprite(0, -500, 100, 50);
    flat->GetScale() = At(1, 0, 1);
    scene.Attach(camera);
    camera->Attach(sprite);
    camera->Attach(turned);
    camera->Attach(flat);
    scene.Update();

    // -1 cannot come from a hit, where u and v lie between 0 and 1, so an output that was not
    // written shows.
    fixed u = F(-1), v = F(-1);
    // Presses are in window pixels with y downwards. The sprite covers x 10 to 110 and y 20 to 70,
    // so (60, 45) gives u = (60 - 10) / 100 = 0.5 and v = (45 - 20) / 50 = 0.5.
    EXPECT_TRUE(camera->HitTest(Point{60, 45}, sprite, &u, &v));
    EXPECT_EQ(u, F(0.5));
    EXPECT_EQ(v, F(0.5));
    EXPECT_TRUE(camera->HitTest(Point{35, 30}, sprite, &u, &v));
    EXPECT_EQ(u, F(0.25));
    EXPECT_EQ(v, F(0.2));
    // Edges miss.
    EXPECT_FALSE(camera->HitTest(Point{10, 20}, sprite));
    EXPECT_FALSE(camera->HitTest(Point{110, 45}, sprite));
    EXPECT_FALSE(camera->HitTest(Point{60, 70}, sprite));
    // Outputs are written only for a hit with both wanted.
    u = v = F(-1);
    EXPECT_FALSE(camera->HitTest(Point{5, 5}, sprite, &u, &v));
    EXPECT_TRUE(camera->HitTest(Point{60, 45}, sprite, &u, nullptr));
    EXPECT_EQ(u, F(-1));
    EXPECT_FALSE(camera->HitTest(Point{60, 45}, nullptr));

    // Rotated about its pivot: 50 wide and 100 tall around (250, -325).
    EXPECT_TRUE(camera->HitTest(Point{260, 360}, turned));
    // Inside the unturned rectangle (x 200 to 300, y 300 to 350) but outside the turned one (x 225
    // to 275, y 275 to 375), so a test that ignored the rotation would fail here.
    EXPECT_FALSE(camera->HitTest(Point{210, 320}, turned));
    // Scaled flat: nothing can be hit.
    EXPECT_FALSE(camera->HitTest(Point{50, 500}, flat));
}

TEST(CameraHitTest, ACameraMovesItsWholeSubtree)
{
    Scene scene;
    auto *camera = new GLESOrthographicCamera;
    // Moves the sprite to x 100 to 140 on screen, which the presses at 101, 139 and 141 bracket.
    camera->GetPosition() = At(100, 0);
    GLESSprite2D *sprite = MakeSprite(0, 0, 40, 40);
    scene.Attach(camera);
    camera->Attach(sprite);
    scene.Update();
    EXPECT_FALSE(camera->HitTest(Point{20, 20}, sprite));
    EXPECT_TRUE(camera->HitTest(Point{101, 20}, sprite));
    EXPECT_TRUE(camera->HitTest(Point{139, 20}, sprite));
    EXPECT_FALSE(camera->HitTest(Point{141, 20}, sprite));
}

TEST(CameraHitTest, IntersectTriangle)
{
    const Vector3 a = At(0, 0), b = At(1, 0), c = At(0, 1);
    float t = 0, u = 0, w = 0;
    // The ray meets the plane z = 0 after 2 units at (0.25, 0.5). The outputs are the distance
    // along the ray and the weights of b and c, so the point is a + u * (b - a) + w * (c - a).
    EXPECT_TRUE(GLESPerspectiveCamera::IntersectTriangle(At(0.25, 0.5, -2), At(0, 0, 1), a, b, c, t, u, w));
    EXPECT_FLOAT_EQ(t, 2);
    EXPECT_FLOAT_EQ(u, 0.25f);
    EXPECT_FLOAT_EQ(w, 0.5f);
    // Behind the origin counts too.
    EXPECT_TRUE(GLESPerspectiveCamera::IntersectTriangle(At(0.25, 0.25, 1), At(0, 0, 1), a, b, c, t, u, w));
    // t is negative for a crossing behind the origin; a caller that wants only what lies ahead has
    // to check its sign.
    EXPECT_FLOAT_EQ(t, -1);
    // 0.75 + 0.5 is more than 1, beyond the side between b and c; the next point fails on a
    // negative weight.
    EXPECT_FALSE(GLESPerspectiveCamera::IntersectTriangle(At(0.75, 0.5, -1), At(0, 0, 1), a, b, c, t, u, w));
    EXPECT_FALSE(GLESPerspectiveCamera::IntersectTriangle(At(-0.1, 0.5, -1), At(0, 0, 1), a, b, c, t, u, w));
    // Edge-on.
    EXPECT_FALSE(GLESPerspectiveCamera::IntersectTriangle(At(-1, 0.5, 0), At(1, 0, 0), a, b, c, t, u, w));
}

TEST(CameraHitTest, UnprojectInvertsTheProjection)
{
    GLESOrthographicCamera camera;
    camera.UpdateProjection();
    const RectF viewport(F(0), F(0), F(480), F(640));
    const auto centre = GLESPerspectiveCamera::Unproject(At(240, 320, 0.5), Matrix4::Identity(),
                                                        camera.GetProjectionMatrix(), viewport);
    ASSERT_TRUE(centre.has_value());
    // 2/480 and 2/640 are a little short in 16.16.
    EXPECT_NEAR(D(centre->x), 240, 2);
    // The window centre gives clip y 0, and 65536 / 204 is about 321.25 rather than 320, which the
    // tolerance of 2 takes in.
    EXPECT_NEAR(D(centre->y), -320, 2);
    EXPECT_NEAR(D(centre->z), 0, 0.01);
    // Window y counts upwards here, so 640 is the top of the view. Depth 0 is clip z -1, which the
    // negated z entry of the projection turns into z = 1.
    const auto corner = GLESPerspectiveCamera::Unproject(At(0, 640, 0), Matrix4::Identity(),
                                                        camera.GetProjectionMatrix(), viewport);
    ASSERT_TRUE(corner.has_value());
    EXPECT_NEAR(D(corner->x), 0, 0.5);
    EXPECT_NEAR(D(corner->y), 0, 0.5);
    EXPECT_NEAR(D(corner->z), 1, 0.01);
    // A zero matrix cannot be inverted, and the result is then an empty optional.
    EXPECT_FALSE(GLESPerspectiveCamera::Unproject(At(0, 0, 0), Matrix4::Identity(), Matrix4::Zero(), viewport));
}

// ---------------------------------------------------------------------------
// Drawn and hit

class CameraRender : public rendertest::StageFixture {
protected:
    // Every grid point away from the picture's edges: the hit test says yes
    // exactly where the sprite's colour was drawn.
    void ExpectHitsWhereDrawn(tavra::Camera *camera, tavra::Node *sprite, int step = 3)
    {
        const std::vector<Rgb> picture = Snapshot();
        auto at = [&](int x, int y) { return picture[size_t(y) * kWidth + x]; };
        int hits = 0;
        for (int y = 1; y < kHeight - 1; y += step) {
            for (int x = 1; x < kWidth - 1; x += step) {
                const bool drawn = at(x, y) == kRed;
                if (at(x - 1, y) != at(x, y) || at(x + 1, y) != at(x, y) || at(x, y - 1) != at(x, y) ||
                    at(x, y + 1) != at(x, y))
                    continue;
                EXPECT_EQ(camera->HitTest(Point{x, y}, sprite), drawn) << "at " << x << ", " << y;
                hits += drawn;
            }
        }
        // Keeps a blank picture together with a hit test that finds nothing from passing.
        EXPECT_GT(hits, 10);
    }

    // Every pixel of the picture, the window's edges included. A press lands on a
    // pixel's top-left corner and edges are exclusive, so a drawn pixel whose left
    // and upper neighbours are drawn too must be hit, and an undrawn pixel whose
    // left, upper and upper-left neighbours are undrawn too must be missed.
    void ExpectPressesAgreeWithPixels(tavra::Camera *camera, tavra::Node *sprite)
    {
        const std::vector<Rgb> picture = Snapshot();
        auto drawn = [&](int x, int y) { return picture[size_t(y) * kWidth + x] == kRed; };
        int hits = 0, misses = 0, wrong = 0;
        // Starts at 1 because the left and upper neighbours are read, and runs through to the last
        // row and column.
        for (int y = 1; y < kHeight; ++y) {
            for (int x = 1; x < kWidth; ++x) {
                const bool here = drawn(x, y), left = drawn(x - 1, y), up = drawn(x, y - 1);
                bool expected;
                // For a sprite drawn from x = 10, pixel 10 has an undrawn left neighbour and is
                // skipped, since its corner lies on the exclusive edge. Pixel 11 must be hit.
                if (here && left && up)
                    expected = true;
                else if (!here && !left && !up && !drawn(x - 1, y - 1))
                    expected = false;
                else
                    continue;
                // Counts every disagreement but prints only the first ten, so that a shifted
                // picture does not flood the log.
                if (camera->HitTest(Point{x, y}, sprite) != expected && ++wrong <= 10)
                    ADD_FAILURE() << "press at " << x << ", " << y << (expected ? " misses a drawn pixel" : " hits an undrawn pixel");
                (expected ? hits : misses) += 1;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(hits, 10);
    }
};

// The default camera: a background over the whole view fills every pixel, the
// last rows and columns included, and presses agree to the pixel everywhere.
TEST_F(CameraRender, TheDefaultViewFillsTheWholeWindowAndPressesAgreeAtEveryEdge)
{
    Scene scene;
    auto *camera = new GLESOrthographicCamera;
    GLESSprite2D *background = MakeSprite(0, 0, 480, 640);
    scene.Attach(camera);
    camera->Attach(background);
    Frame(scene);
    // Taken straight from the 16.16 projection, the lower edge would fall at (1 + 0.992) * 320,
    // about 637.5, and leave rows 638 and 639 black. The points in those rows would show it.
    for (const auto &[x, y] : std::vector<std::pair<int, int>>{{0, 0}, {479, 0}, {0, 639}, {479, 639}, {240, 638}, {478, 320}})
        EXPECT_EQ(Pixel(x, y), kRed) << "at " << x << ", " << y;
    EXPECT_TRUE(camera->HitTest(Point{479, 639}, background));
    EXPECT_TRUE(camera->HitTest(Point{1, 1}, background));
    ExpectPressesAgreeWithPixels(camera, background);

    // Sprites against each edge and corner land on whole pixels.
    struct Case {
        // Scene units with y upwards, set against window pixels below. In the first row 400 + 80 -
        // 1 = 479, and y = -600 gives top row 600 and bottom row 600 + 40 - 1 = 639.
        double x, y, w, h;
        int left, top, right, bottom; // drawn pixels, inclusive
    } cases[] = {
        {400, -600, 80, 40, 400, 600, 479, 639},
        {0, -630, 30, 10, 0, 630, 29, 639},
        {450, 0, 30, 30, 450, 0, 479, 29},
        {200, -637, 50, 3, 200, 637, 249, 639},
    };
    for (const Case &c : cases) {
        Scene corner;
        auto *cameraHere = new GLESOrthographicCamera;
        GLESSprite2D *sprite = MakeSprite(c.x, c.y, c.w, c.h);
        corner.Attach(cameraHere);
        cameraHere->Attach(sprite);
        Frame(corner);
        EXPECT_EQ(Pixel(c.left, c.top), kRed) << c.x << ", " << c.y;
        EXPECT_EQ(Pixel(c.right, c.bottom), kRed) << c.x << ", " << c.y;
        if (c.top > 0) {
            EXPECT_EQ(Pixel(c.left, c.top - 1), kBlack) << c.x << ", " << c.y;
        }
        if (c.bottom < kHeight - 1) {
            EXPECT_EQ(Pixel(c.right, c.bottom + 1), kBlack) << c.x << ", " << c.y;
        }
        if (c.right < kWidth - 1) {
            EXPECT_EQ(Pixel(c.right + 1, c.bottom), kBlack) << c.x << ", " << c.y;
        }
        ExpectPressesAgreeWithPixels(cameraHere, sprite);
    }
}

// Other view rectangles and viewports: the picture and the presses still agree
// at every edge, and so they do under a perspective camera.
TEST_F(CameraRender, PressesAgreeWithThePixelsAtEveryEdgeForEveryCamera)
{
    // A view rectangle of another size than the viewport scales the sprite. In the third row 320 x
    // 240 covers 480 x 640 pixels, so x 10 to 310 lands on 15 to 465, and y 200 to 239 on about
    // 533.3 to 637.3, with edges between pixels.
    struct Case {
        const char *name;
        double left, right, top, bottom;
        RectF viewport;
        double x, y, w, h;
    } cases[] = {
        {"default, sprite low on the screen", 0, 480, 0, -640, RectF(F(0), F(0), F(480), F(640)), 13, -590, 101, 47},
        {"view squeezed into a smaller viewport", 0, 480, 0, -640, RectF(F(100), F(-200), F(240), F(320)), 20, -600, 300, 37},
        {"view stretched over the window", 0, 320, 0, -240, RectF(F(0), F(0), F(480), F(640)), 10, -200, 300, 39},
        {"view rectangle off the origin", -100, 380, 50, -590, RectF(F(0), F(0), F(480), F(640)), -100, 50, 480, 640},
        {"viewport against the bottom right", 0, 480, 0, -640, RectF(F(240), F(-320), F(240), F(320)), 0, 0, 480, 640},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        auto *camera = new GLESOrthographicCamera;
        camera->GetViewLeft() = F(c.left);
        camera->GetViewRight() = F(c.right);
        camera->GetViewTop() = F(c.top);
        camera->GetViewBottom() = F(c.bottom);
        camera->GetViewport() = c.viewport;
        GLESSprite2D *sprite = MakeSprite(c.x, c.y, c.w, c.h);
        scene.Attach(camera);
        camera->Attach(sprite);
        Frame(scene);
        ExpectPressesAgreeWithPixels(camera, sprite);
    }

    Scene scene;
    auto *camera = new GLESPerspectiveCamera;
    camera->GetCameraPosition() = At(0, 0, 1);
    // The sizes stay below one unit because the eye is one unit from the sprite's plane, where the
    // top of the view is at about 1.
    GLESSprite2D *sprite = MakeSprite(-0.05, 0.38, 0.4, 0.7);
    scene.Attach(camera);
    camera->Attach(sprite);
    Frame(scene);
    ExpectPressesAgreeWithPixels(camera, sprite);
}

TEST_F(CameraRender, HitTestsFollowAViewportOffsetInXAndY)
{
    Scene scene;
    auto *camera = new GLESOrthographicCamera;
    // Its y counts upwards: -60 moves the viewport 60 pixels down the screen.
    camera->GetViewport() = RectF(F(50), F(-60), F(480), F(640));
    GLESSprite2D *sprite = MakeSprite(0, 0, 100, 100);
    scene.Attach(camera);
    camera->Attach(sprite);
    Frame(scene);
    EXPECT_EQ(Pixel(50, 60), kRed);
    EXPECT_EQ(Pixel(149, 159), kRed);
    EXPECT_EQ(Pixel(49, 100), kBlack);
    EXPECT_EQ(Pixel(150, 100), kBlack);
    EXPECT_EQ(Pixel(100, 59), kBlack);
    EXPECT_EQ(Pixel(100, 160), kBlack);

    fixed u, v;
    // (75 - 50) / 100 = 0.25 and (110 - 60) / 100 = 0.5: the viewport's offset has to be taken off
    // before the sprite is tested.
    EXPECT_TRUE(camera->HitTest(Point{75, 110}, sprite, &u, &v));
    EXPECT_EQ(u, F(0.25));
    EXPECT_EQ(v, F(0.5));
    ExpectHitsWhereDrawn(camera, sprite);

    // The viewport is read at every render, and the hit test follows it.
    camera->GetViewport() = RectF(F(200), F(-300), F(480), F(640));
    Frame(scene);
    EXPECT_EQ(Pixel(250, 350), kRed);
    EXPECT_EQ(Pixel(75, 110), kBlack);
    ExpectHitsWhereDrawn(camera, sprite);
}

TEST_F(CameraRender, HitTestsFollowAViewportSmallerThanTheViewRectangle)
{
    Scene scene;
    auto *camera = new GLESOrthographicCamera;
    // The 480 x 640 view squeezed into 240 x 320 pixels: half scale.
    camera->GetViewport() = RectF(F(100), F(-200), F(240), F(320));
    GLESSprite2D *sprite = MakeSprite(20, -40, 100, 100);
    scene.Attach(camera);
    camera->Attach(sprite);
    Frame(scene);
    // At half scale the sprite starts at x 100 + 20 / 2 = 110 and y 200 + 40 / 2 = 220 and is 50
    // pixels wide and high, ending at 160 and 270. The probes keep clear of those edges.
    EXPECT_EQ(Pixel(111, 221), kRed);
    EXPECT_EQ(Pixel(159, 269), kRed);
    EXPECT_EQ(Pixel(161, 240), kBlack);
    EXPECT_EQ(Pixel(140, 271), kBlack);

    fixed u, v;
    EXPECT_TRUE(camera->HitTest(Point{140, 245}, sprite, &u, &v));
    EXPECT_EQ(u, F(0.6));
    EXPECT_EQ(v, F(0.5));
    // Nothing is drawn outside the viewport, so nothing there is hit.
    GLESSprite2D *wide = MakeSprite(-1000, 1000, 3000, 3000);
    camera->Attach(wide);
    Frame(scene);
    EXPECT_TRUE(camera->HitTest(Point{101, 201}, wide));
    // One press beyond each side of the viewport, which covers x 100 to 340 and y 200 to 520. The
    // sprite's own rectangle reaches past all four sides.
    EXPECT_FALSE(camera->HitTest(Point{99, 250}, wide));
    EXPECT_FALSE(camera->HitTest(Point{150, 199}, wide));
    EXPECT_FALSE(camera->HitTest(Point{341, 250}, wide));
    EXPECT_FALSE(camera->HitTest(Point{150, 521}, wide));
    EXPECT_EQ(Pixel(99, 250), kBlack);
    EXPECT_EQ(Pixel(150, 521), kBlack);
}

TEST_F(CameraRender, APerspectiveCameraProjectsAsItsMatricesSay)
{
    Scene scene;
    auto *camera = new GLESPerspectiveCamera;
    camera->GetCameraPosition() = At(0, 0, 1);
    GLESSprite2D *sprite = MakeSprite(0.3, 0.3, 0.3, 0.3);
    scene.Attach(camera);
    camera->Attach(sprite);
    Frame(scene);

    // One unit in front of the eye, x' = -x / (0.75 top) and y' = y / top in clip
    // space: the negative aspect mirrors x.
    const double top = D(fixed::Tan(F(45) * fixed::FromRaw(1144)));
    auto screenX = [&](double x) { return (1 - x / (0.75 * top)) * 240; };
    auto screenY = [&](double y) { return (1 - y / top) * 320; };
    // The mirrored x puts the sprite's right side, x = 0.3 + 0.3, on the left of the screen. With
    // top taken as 1 the sides fall at columns 48 and 144, and the edges below at rows 224 and
    // 320.
    const int left = int(std::lround(screenX(0.6))), right = int(std::lround(screenX(0.3)));
    const int upper = int(std::lround(screenY(0.3))), lower = int(std::lround(screenY(0)));
    EXPECT_EQ(Pixel(left + 2, upper + 2), kRed);
    EXPECT_EQ(Pixel(right - 2, lower - 2), kRed);
    EXPECT_EQ(Pixel(left - 2, (upper + lower) / 2), kBlack);
    EXPECT_EQ(Pixel(right + 2, (upper + lower) / 2), kBlack);
    EXPECT_EQ(Pixel((left + right) / 2, upper - 2), kBlack);
    EXPECT_EQ(Pixel((left + right) / 2, lower + 2), kBlack);

    fixed u, v;
    ASSERT_TRUE(camera->HitTest(Point{60, 240}, sprite, &u, &v));
    // Undoes screenX at column 60: with top taken as 1, x is 0.75 * 0.75 = 0.5625 and u is 0.2625
    // / 0.3 = 0.875. Row 240 likewise gives y = 0.25 and v about 0.167.
    EXPECT_NEAR(D(u), (0.75 * top * (1 - 60.0 / 240) - 0.3) / 0.3, 0.02);
    EXPECT_NEAR(D(v), (0.3 - top * (1 - 240.0 / 320)) / 0.3, 0.02);
    // Window y = viewport height lies outside the viewport.
    EXPECT_FALSE(camera->HitTest(Point{60, 0}, sprite));
    ExpectHitsWhereDrawn(camera, sprite);
}

} // namespace
