#include "tavra/include/CompressedTexture.h"
#include "tavra/include/GLESStage.h"
#include "tavra/include/ImageFormat.h"

#include "tavra/include/QtcFile.h"
#include "platform/fs/HostFile.h"
#include "platform/imaging/FreeImageLibrary.h"

#include <cstdio>
#include <vector>

namespace tavra {

using platform::imaging::FreeImage;

namespace {

const CompressedTexture::UploadFunctions kGlUploads = {&glTexImage2D, &glCompressedTexImage2D};
const CompressedTexture::UploadFunctions *g_uploads = &kGlUploads;

int g_formatId = -1;

constexpr char kFormatName[] = "QTC";
constexpr std::size_t kMaxFileBytes = std::size_t(8) << 20;

// Bytes GL reads for width x height pixels at the current unpack alignment.
std::size_t UnpackedSize(uint32_t width, uint32_t height, uint32_t bytesPerPixel)
{
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    if (alignment < 1)
        alignment = 1;
    const std::size_t row = std::size_t(width) * bytesPerPixel;
    const std::size_t stride = (row + std::size_t(alignment) - 1) / std::size_t(alignment) * std::size_t(alignment);
    return stride * (height - 1) + row;
}

bool UploadLevel(GLint index, const QtcFile::Level &level)
{
    QtcFile::Upload upload{};
    if (!QtcFile::GetUpload(level.format, upload))
        return false;
    if (upload.compressed) {
        g_uploads->compressedTexImage2D(GL_TEXTURE_2D, index, upload.internalFormat, GLsizei(level.width),
                                        GLsizei(level.height), 0, GLsizei(level.dataSize), level.data);
    } else {
        // GL would read past a short level into whatever follows it.
        if (level.dataSize < UnpackedSize(level.width, level.height, upload.bytesPerPixel))
            return false;
        g_uploads->texImage2D(GL_TEXTURE_2D, index, GLint(upload.internalFormat), GLsizei(level.width),
                              GLsizei(level.height), 0, upload.format, upload.type, level.data);
    }
    // A format the chip lacks (ATC off the device) is an upload that did not happen.
    return glGetError() == GL_NO_ERROR;
}

// The image library's view of the format: recognised, never decoded or encoded.
const char *DLL_CALLCONV Format() { return kFormatName; }
const char *DLL_CALLCONV Description() { return "Qualcomm ATI compressed texture"; }
const char *DLL_CALLCONV Extensions() { return "qtc"; }
const char *DLL_CALLCONV RegularExpression() { return nullptr; }

BOOL DLL_CALLCONV Validate(FreeImageIO *io, fi_handle handle)
{
    unsigned char head[4] = {};
    if (io->read_proc(head, 1, sizeof head, handle) != sizeof head)
        return FALSE;
    return QtcFile::HasMagic(head, sizeof head) ? TRUE : FALSE;
}

FIBITMAP *DLL_CALLCONV Load(FreeImageIO *, fi_handle, int, int, void *) { return nullptr; }

void DLL_CALLCONV InitPlugin(Plugin *plugin, int formatId)
{
    g_formatId = formatId;
    plugin->format_proc = Format;
    plugin->description_proc = Description;
    plugin->extension_proc = Extensions;
    plugin->regexpr_proc = RegularExpression;
    plugin->load_proc = Load;
    plugin->save_proc = nullptr;
    plugin->validate_proc = Validate;
}

} // namespace

bool CompressedTexture::LoadMemory(const unsigned char *data, std::size_t size, SPTextureResource &out)
{
    QtcFile file;
    if (!file.Read(data, size))
        return false;

    GLESStage::EnsureContext();
    // Errors left by earlier callers are not this upload's.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const std::vector<QtcFile::Level> &levels = file.GetLevels();
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels.size() < 2 ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (!UploadLevel(GLint(i), levels[i])) {
            glDeleteTextures(1, &name);
            return false;
        }
    }
    out = TextureResource::Create(name);
    return true;
}

bool CompressedTexture::LoadFile(const char *hostPath, SPTextureResource &out)
{
    if (!hostPath)
        return false;
    // Through the one door to device files: never a FIFO, nor a link out of the root,
    // nor more than the largest texture (1024 a side, every level, four bytes a
    // pixel) could be.
    std::string bytes;
    if (platform::fs::ReadWholeFile(hostPath, kMaxFileBytes, bytes) != platform::fs::FileRefusal::None)
        return false;
    return LoadMemory(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), out);
}

void CompressedTexture::SetUploadFunctions(const UploadFunctions *functions)
{
    g_uploads = functions ? functions : &kGlUploads;
}

int CompressedTexture::GetFormatId()
{
    // Registered when the engine first uses the library.
    (void)ImageLibrary();
    return g_formatId;
}

int CompressedTexture::RegisterImagePlugin()
{
    // The library may outlive a shutdown of the engine (another user keeps it
    // running); it then still knows the format, which is not registered twice.
    const platform::imaging::FreeImageLibrary &library = FreeImage();
    const FREE_IMAGE_FORMAT known = library.GetFIFFromFormat(kFormatName);
    if (known != FIF_UNKNOWN) {
        g_formatId = int(known);
        return g_formatId;
    }
    const FREE_IMAGE_FORMAT id = library.RegisterLocalPlugin(&InitPlugin, nullptr, nullptr, nullptr, nullptr);
    g_formatId = id == FIF_UNKNOWN ? -1 : int(id);
    return g_formatId;
}

void CompressedTexture::ForgetImagePlugin() { g_formatId = -1; }

} // namespace tavra
