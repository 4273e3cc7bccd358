#pragma once
// A current OpenGL ES 1.1 context on a small off-screen surface, for tests that
// make textures and read pixels back. Uses the X display when there is one
// (xvfb-run), else Mesa's surfaceless platform.
#include <EGL/egl.h>
#include <GLES/gl.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

struct Rgba {
    std::uint8_t r, g, b, a;
    bool operator==(const Rgba &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const Rgba &p)
{
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

// The test program's EGL display: the X display when there is one, else Mesa's
// surfaceless platform; EGL_NO_DISPLAY when neither initialises. It stays
// initialised for the life of the process: terminating it would pull the
// surface from under any other context of the same test program.
EGLDisplay OpenTestDisplay();

class GlTestContext {
public:
    explicit GlTestContext(int width = 256, int height = 256);
    ~GlTestContext();
    GlTestContext(const GlTestContext &) = delete;
    GlTestContext &operator=(const GlTestContext &) = delete;

    // False with Error() saying why when no context could be made current.
    bool Valid() const { return m_context != EGL_NO_CONTEXT; }
    const std::string &Error() const { return m_error; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    void Clear(Rgba colour);
    // Fills a rectangle given from the top-left corner of the surface.
    void Fill(int x, int y, int width, int height, Rgba colour);
    // Draws texture texel for pixel into the top-left width x height pixels,
    // the texture's first row at the top. Leaves the texture's filters at nearest.
    void DrawTexture(GLuint texture, int width, int height);
    // x, y from the top-left corner.
    Rgba Pixel(int x, int y) const;
    std::vector<Rgba> Pixels(int x, int y, int width, int height) const;

private:
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLSurface m_surface = EGL_NO_SURFACE;
    EGLContext m_context = EGL_NO_CONTEXT;
    int m_width;
    int m_height;
    std::string m_error;
};

} // namespace testsupport
