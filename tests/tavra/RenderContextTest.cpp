/*
 * Checks the surface rectangle and the scissor stack that a render context carries. Boxes come off
 * in reverse order of pushing, and the top is read through a pointer that is null while the stack
 * is empty. Width and height are read from the surface rectangle, which the caller writes in
 * place. A copied or assigned context must carry both on its own.
 */
#include "tavra/include/RenderContext.h"

#include <gtest/gtest.h>

namespace {

using tavra::Rect;
using tavra::RenderContext;

TEST(RenderContextTest, StartsEmptyWithAZeroSurfaceTheOwnerFillsIn)
{
    RenderContext context;
    EXPECT_EQ(*context.GetSurfaceRect(), Rect());
    EXPECT_EQ(context.GetScissorCount(), 0);
    EXPECT_EQ(context.GetScissorTop(), nullptr);

    *context.GetSurfaceRect() = Rect(0, 0, 480, 640);
    EXPECT_EQ(context.GetWidth(), 480);
    EXPECT_EQ(context.GetHeight(), 640);
}

TEST(RenderContextTest, ScissorBoxesNest)
{
    RenderContext context;
    context.PushScissor(Rect(0, 590, 100, 50));
    context.PushScissor(Rect(10, 600, 20, 20));
    ASSERT_NE(context.GetScissorTop(), nullptr);
    EXPECT_EQ(*context.GetScissorTop(), Rect(10, 600, 20, 20));
    EXPECT_EQ(context.GetScissorCount(), 2);
    EXPECT_TRUE(context.PopScissor());
    EXPECT_EQ(*context.GetScissorTop(), Rect(0, 590, 100, 50));
    EXPECT_TRUE(context.PopScissor());
    EXPECT_EQ(context.GetScissorTop(), nullptr);
    EXPECT_FALSE(context.PopScissor()) << "an unbalanced pop leaves the stack empty";
    EXPECT_EQ(context.GetScissorCount(), 0);
}

TEST(RenderContextTest, ACopyHasItsOwnScissorStack)
{
    RenderContext original;
    *original.GetSurfaceRect() = Rect(0, 0, 480, 640);
    original.PushScissor(Rect(1, 2, 3, 4));

    RenderContext copy(original);
    copy.PushScissor(Rect(5, 6, 7, 8));
    EXPECT_EQ(copy.GetHeight(), 640);
    EXPECT_EQ(copy.GetScissorCount(), 2);
    EXPECT_EQ(original.GetScissorCount(), 1);
    EXPECT_EQ(*original.GetScissorTop(), Rect(1, 2, 3, 4));

    RenderContext assigned;
    assigned = original;
    // Changing the source after the assignment would show through if the two shared storage; the
    // assigned context must keep its one box and the height of 640.
    original.PopScissor();
    original.GetSurfaceRect()->height = 1;
    EXPECT_EQ(assigned.GetScissorCount(), 1);
    EXPECT_EQ(*assigned.GetScissorTop(), Rect(1, 2, 3, 4));
    EXPECT_EQ(assigned.GetHeight(), 640);
}

} // namespace
