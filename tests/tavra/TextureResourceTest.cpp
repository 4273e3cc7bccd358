#include "tavra/include/TextureResource.h"
#include "tests/support/GlTestContext.h"

#include <gtest/gtest.h>

namespace {

using tavra::TextureResource;

TEST(TextureResource, TheLastReferenceDeletesTheTexture)
{
    testsupport::GlTestContext gl;
    ASSERT_TRUE(gl.Valid()) << gl.Error();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glBindTexture(GL_TEXTURE_2D, 0);
    ASSERT_TRUE(glIsTexture(name));

    tavra::SPTextureResource first = TextureResource::Create(name);
    EXPECT_EQ(first->GetName(), name);
    tavra::SPTextureResource second = first;
    first.reset();
    EXPECT_TRUE(glIsTexture(name));
    second.reset();
    EXPECT_FALSE(glIsTexture(name));
}

} // namespace
