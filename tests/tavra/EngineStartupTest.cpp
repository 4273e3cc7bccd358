// The engine's start-up and shutdown: counted, and while started the image
// library knows the compressed texture format, by name and by content, once.
#include "tavra/include/CompressedTexture.h"
#include "tavra/include/EngineLibrary.h"
#include "tavra/include/ImageFormat.h"
#include "tavra/include/QtcFile.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Walks the whole range of format ids, because a lookup by name gives a single id and would hide a
// second registration.
int FormatsNamedQtc()
{
    int found = 0;
    for (int id = 0; id < FreeImage_GetFIFCount(); ++id) {
        const char *name = FreeImage_GetFormatFromFIF(FREE_IMAGE_FORMAT(id));
        // The null check comes first, as strcmp must not be given a null name.
        if (name && std::strcmp(name, "QTC") == 0)
            ++found;
    }
    return found;
}

TEST(EngineStartup, StartsAreCountedAndRegisterTheFormatOnce)
{
    // The image library may already have users, so later checks compare with this starting number.
    const int users = tavra::ImageLibraryUsers();
    ASSERT_EQ(tavra::EngineStartCount(), 0);

    EXPECT_TRUE(tavraInitialize());
    EXPECT_TRUE(tavraInitialize());
    EXPECT_EQ(tavra::EngineStartCount(), 2);
    // Two starts add one user, not two: only the step from 0 to 1 takes hold of the image library.
    EXPECT_EQ(tavra::ImageLibraryUsers(), users + 1);
    const int id = tavra::CompressedTexture::GetFormatId();
    // FreeImage uses -1 for an unknown format, so a value from 0 up means the plug-in is
    // registered.
    ASSERT_GE(id, 0);
    EXPECT_EQ(FormatsNamedQtc(), 1);
    EXPECT_STREQ(FreeImage_GetFormatFromFIF(FREE_IMAGE_FORMAT(id)), "QTC");
    EXPECT_STREQ(FreeImage_GetFIFDescription(FREE_IMAGE_FORMAT(id)), "Qualcomm ATI compressed texture");
    EXPECT_STREQ(FreeImage_GetFIFExtensionList(FREE_IMAGE_FORMAT(id)), "qtc");
    EXPECT_EQ(FreeImage_GetFIFRegExpr(FREE_IMAGE_FORMAT(id)), nullptr);
    // The listed extension is lower case, so this also shows that case is ignored.
    EXPECT_EQ(FreeImage_GetFIFFromFilename("texture.QTC"), FREE_IMAGE_FORMAT(id));
    EXPECT_TRUE(FreeImage_FIFSupportsReading(FREE_IMAGE_FORMAT(id)));
    // No encoder.
    EXPECT_FALSE(FreeImage_FIFSupportsWriting(FREE_IMAGE_FORMAT(id)));

    tavraDeinitialize();
    EXPECT_EQ(tavra::EngineStartCount(), 1);
    // The count fell from 2 to 1, so the library is still held and the format keeps its id. The
    // next stop, from 1 to 0, lets it go.
    EXPECT_EQ(tavra::ImageLibraryUsers(), users + 1);
    EXPECT_EQ(tavra::CompressedTexture::GetFormatId(), id);
    EXPECT_EQ(FormatsNamedQtc(), 1);

    tavraDeinitialize();
    EXPECT_EQ(tavra::EngineStartCount(), 0);
    EXPECT_EQ(tavra::ImageLibraryUsers(), users);
    // An unmatched stop takes nothing from the library's other users.
    tavraDeinitialize();
    // The count stays at 0 instead of going to -1, which would make the next start miscount.
    EXPECT_EQ(tavra::EngineStartCount(), 0);
    EXPECT_EQ(tavra::ImageLibraryUsers(), users);

    // Started again: still one plug-in for the format.
    EXPECT_TRUE(tavraInitialize());
    EXPECT_EQ(FormatsNamedQtc(), 1);
    EXPECT_GE(tavra::CompressedTexture::GetFormatId(), 0);
    // Balances the last start. The count is shared by the process, and this test asserts that it
    // begins at 0.
    tavraDeinitialize();
}

TEST(EngineStartup, TheLibraryRecognisesCompressedTexturesByContent)
{
    ASSERT_TRUE(tavraInitialize());
    const FREE_IMAGE_FORMAT id = FREE_IMAGE_FORMAT(tavra::CompressedTexture::GetFormatId());
    testsupport::MovieDocumentFolder folder;
    // The two blobs differ only in the fourth byte, '1' against '2', so that byte alone decides
    // recognition.
    const testsupport::Blob qtc = {'Q', 'T', 'C', '1', 0, 0, 0, 0};
    const testsupport::Blob other = {'Q', 'T', 'C', '2', 0, 0, 0, 0};
    // Names and contents are crossed: the matching bytes get a foreign extension and the others
    // get .qtc. A result based on the name would fail both checks.
    testsupport::MovieDocumentWriter::WriteFile(folder.HostPath("a.bin"), qtc);
    testsupport::MovieDocumentWriter::WriteFile(folder.HostPath("b.qtc"), other);
    EXPECT_EQ(FreeImage_GetFileType(folder.HostPath("a.bin").c_str(), 0), id);
    EXPECT_TRUE(FreeImage_Validate(id, folder.HostPath("a.bin").c_str()));
    EXPECT_NE(FreeImage_GetFileType(folder.HostPath("b.qtc").c_str(), 0), id);
    EXPECT_FALSE(FreeImage_Validate(id, folder.HostPath("b.qtc").c_str()));

    // FreeImage_OpenMemory takes a non-const pointer and reads from the caller's buffer, so this
    // copy has to outlive the memory handle.
    std::vector<unsigned char> bytes(qtc.begin(), qtc.end());
    FIMEMORY *memory = FreeImage_OpenMemory(bytes.data(), DWORD(bytes.size()));
    EXPECT_EQ(FreeImage_GetFileTypeFromMemory(memory, 0), id);
    // The library decodes nothing for it.
    EXPECT_EQ(FreeImage_LoadFromMemory(id, memory, 0), nullptr);
    FreeImage_CloseMemory(memory);
    tavraDeinitialize();
}

} // namespace
