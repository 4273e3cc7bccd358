/*
 * Checks how the texture cache shares, reloads and drops the textures it hands out. Each test
 * writes small one-colour pictures to a temporary folder, asks the cache for them by engine path
 * and draws the result to read its colour back. Overwriting a picture with another colour between
 * two requests tells a kept texture from one read again. The cache is a single instance for the
 * whole process, so the fixture destroys it around each test.
 */
#include "tavra/include/Image.h"
#include "tavra/include/ResourceCache.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/MovieDocumentFolder.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using tavra::ResourceCache;
using tavra::SPTextureResource;
using testsupport::Rgba;

class ResourceCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gl.Valid()) << m_gl.Error();
        // Entries left by code that ran earlier in the process would upset the entry counts.
        ResourceCache::Destroy();
    }
    // Runs before the fixture's members are destroyed, so the cache lets go of its textures while
    // the GL context in m_gl still exists.
    void TearDown() override { ResourceCache::Destroy(); }

    // A 4 x 4 PNG of one colour in the test's folder; returns its engine path.
    Bstrlib::BString WritePicture(const std::string &name, Rgba colour)
    {
        FIBITMAP *bitmap = FreeImage_Allocate(4, 4, 24);
        // The quad lists blue first, so kRed is written as {0, 0, 255, 0}.
        RGBQUAD quad{colour.b, colour.g, colour.r, 0};
        FreeImage_FillBackground(bitmap, &quad, 0);
        EXPECT_TRUE(FreeImage_Save(FIF_PNG, bitmap, m_folder.HostPath(name).c_str(), 0));
        FreeImage_Unload(bitmap);
        return EnginePath(name);
    }

    Bstrlib::BString EnginePath(const std::string &name) const
    {
        // Widens the name one char at a time, which is right only for ASCII names.
        return Bstrlib::BString(m_folder.EnginePath(std::u16string(name.begin(), name.end())));
    }

    Rgba Colour(const SPTextureResource &texture)
    {
        // Without the clear, a draw that covered nothing could pass by showing the colour of the
        // texture drawn before it.
        m_gl.Clear({0, 0, 0, 0});
        m_gl.DrawTexture(texture->GetName(), 4, 4);
        return m_gl.Pixel(1, 1);
    }

    testsupport::GlTestContext m_gl{16, 16};
    testsupport::MovieDocumentFolder m_folder;
    const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};
};

TEST_F(ResourceCacheTest, OnePathSharesOneTextureWhileItIsUsed)
{
    const Bstrlib::BString path = WritePicture("shared.png", kRed);
    ResourceCache &cache = ResourceCache::Instance();
    SPTextureResource first, second;
    ASSERT_TRUE(cache.GetTexture(path, first));
    ASSERT_TRUE(cache.GetTexture(path, second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(cache.GetEntryCount(), 1u);
    EXPECT_EQ(Colour(first), kRed);

    // The cache alone keeps nothing alive.
    const GLuint name = first->GetName();
    // The name was saved because first is empty after this. The texture goes with its last holder,
    // before any collection has run.
    first.reset();
    second.reset();
    EXPECT_FALSE(glIsTexture(name));
    cache.GarbageCollect();
    EXPECT_EQ(cache.GetEntryCount(), 0u);

    // So the next request reads the file again.
    WritePicture("shared.png", kBlue);
    SPTextureResource again;
    ASSERT_TRUE(cache.GetTexture(path, again));
    EXPECT_EQ(Colour(again), kBlue);
}

TEST_F(ResourceCacheTest, AnEntryWhoseTextureWentIsReloadedBeforeCollection)
{
    const Bstrlib::BString path = WritePicture("dead.png", kRed);
    ResourceCache &cache = ResourceCache::Instance();
    SPTextureResource texture;
    ASSERT_TRUE(cache.GetTexture(path, texture));
    texture.reset();
    WritePicture("dead.png", kBlue);
    // No collection has run since the texture went. Blue proves that the file was read again, and
    // the count of 1 that the reload did not leave a second entry for the path.
    ASSERT_TRUE(cache.GetTexture(path, texture));
    EXPECT_EQ(Colour(texture), kBlue);
    EXPECT_EQ(cache.GetEntryCount(), 1u);
}

TEST_F(ResourceCacheTest, PathsAreMatchedExactly)
{
    const Bstrlib::BString lower = WritePicture("case.png", kRed);
    const Bstrlib::BString upper = WritePicture("CASE.png", kRed);
    ResourceCache &cache = ResourceCache::Instance();
    SPTextureResource a, b;
    ASSERT_TRUE(cache.GetTexture(lower, a));
    ASSERT_TRUE(cache.GetTexture(upper, b));
    // Both pictures are red, so a cache that ignored case would still show the right colour; only
    // the pointers and GL names tell the two apart.
    EXPECT_NE(a, b);
    EXPECT_NE(a->GetName(), b->GetName());
    EXPECT_EQ(cache.GetEntryCount(), 2u);
}

TEST_F(ResourceCacheTest, PersistentTexturesSurviveCollection)
{
    const Bstrlib::BString path = WritePicture("kept.png", kRed);
    ResourceCache &cache = ResourceCache::Instance();
    ASSERT_TRUE(cache.AddPersistentTexture(path));
    cache.GarbageCollect();
    EXPECT_EQ(cache.GetEntryCount(), 1u);

    // The file turns blue but the texture must stay red: the request is answered from the copy the
    // cache has held by itself since AddPersistentTexture.
    WritePicture("kept.png", kBlue);
    SPTextureResource texture;
    ASSERT_TRUE(cache.GetTexture(path, texture));
    EXPECT_EQ(Colour(texture), kRed);
    EXPECT_FALSE(cache.AddPersistentTexture(EnginePath("absent.png")));
}

TEST_F(ResourceCacheTest, AFailedLoadLeavesNoEntry)
{
    ResourceCache &cache = ResourceCache::Instance();
    const Bstrlib::BString path = EnginePath("later.png");
    SPTextureResource texture;
    EXPECT_FALSE(cache.GetTexture(path, texture));
    EXPECT_FALSE(texture);
    EXPECT_EQ(cache.GetEntryCount(), 0u);

    // The earlier failure is not remembered, so the same path loads as soon as the file exists.
    WritePicture("later.png", kRed);
    ASSERT_TRUE(cache.GetTexture(path, texture));
    SPTextureResource again;
    ASSERT_TRUE(cache.GetTexture(path, again));
    EXPECT_EQ(texture, again);
}

TEST_F(ResourceCacheTest, DestroyStartsAfreshAndLeavesHeldTexturesValid)
{
    const Bstrlib::BString path = WritePicture("held.png", kRed);
    SPTextureResource held;
    ASSERT_TRUE(ResourceCache::Instance().GetTexture(path, held));
    ASSERT_TRUE(ResourceCache::Instance().AddPersistentTexture(WritePicture("other.png", kBlue)));
    // Drops the persistent entry too, while held keeps its texture through its own reference.
    ResourceCache::Destroy();

    ResourceCache &fresh = ResourceCache::Instance();
    EXPECT_EQ(fresh.GetEntryCount(), 0u);
    EXPECT_TRUE(glIsTexture(held->GetName()));
    EXPECT_EQ(Colour(held), kRed);
    SPTextureResource reloaded;
    ASSERT_TRUE(fresh.GetTexture(path, reloaded));
    // The new cache knows nothing of the held texture, so the path is loaded a second time and two
    // textures of one file exist side by side.
    EXPECT_NE(reloaded, held);
}

} // namespace
