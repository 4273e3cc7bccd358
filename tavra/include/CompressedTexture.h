#pragma once
// Loads "QTC1" compressed texture files straight into an OpenGL ES texture,
// one mipmap level per record, and the image library's plug-in that lets the
// library recognise them by name ("qtc") and by content.
#include "tavra/include/TavraExport.h"
#include "tavra/include/TextureResource.h"

#include <GLES/gl.h>

#include <cstddef>

namespace tavra {

class TAVRA_API CompressedTexture {
public:
    // The level uploads; tests put recording ones in place of GL's.
    struct UploadFunctions {
        void (*texImage2D)(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                           GLint border, GLenum format, GLenum type, const void *pixels);
        void (*compressedTexImage2D)(GLenum target, GLint level, GLenum internalFormat, GLsizei width,
                                     GLsizei height, GLint border, GLsizei imageSize, const void *data);
    };

    // Needs the GL context current. On success out holds the new texture (what
    // it held before is released); on failure out is untouched and no texture
    // name is left behind.
    static bool LoadMemory(const unsigned char *data, std::size_t size, SPTextureResource &out);
    // Reads the whole file (a host path), then as LoadMemory.
    static bool LoadFile(const char *hostPath, SPTextureResource &out);

    // Null restores GL's own.
    static void SetUploadFunctions(const UploadFunctions *functions);

    // The image library's format id of the plug-in; -1 while none is registered.
    // While the engine is started, asking sets the library up, which registers it.
    static int GetFormatId();
    // Registers the plug-in with the running image library unless it already
    // knows the format; returns the id (-1 when the library refused).
    static int RegisterImagePlugin();
    // After the image library stopped: the id no longer stands for anything.
    static void ForgetImagePlugin();
};

} // namespace tavra
