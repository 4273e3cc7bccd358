// The reference side of bench_raster: a raw GL ES 1.x loop, as a program that draws
// for itself writes one, in a process of its own with nothing of the project linked
// in: an X window, and each frame a clear, the quads (every other one textured, each
// with its colour) and the picture put into the window. The driver is left as it
// comes: Mesa reads its own settings from the environment.
//
// The frames are drawn into a pbuffer and put into the window through the server's
// shared memory (read back into one of two segments that take turns, and copied by
// the server), as the stage presents its frames: a window surface's swap would send
// every frame through the display connection's socket and ask for the window's size
// each time, which is the window system's cost and not GL's. The projection puts the
// page's top row first in GL's reading order, so the picture needs no turning over.
//
//   raster-raw-peer [batched | plain]
//
// batched (the reference): the quads as fast as GL ES draws them. Their corners,
// texture coordinates and colours are made once into a buffer object the driver
// keeps, the drawing state is set once, and a frame is one draw call (one per
// 10,000 quads). A quad without a texture samples a white corner of the one texture
// it shares with the textured ones, and white modulates its colour into itself, so
// the two kinds need no switch between them and the order of the quads (they
// overlap) is kept. Every quad and every texel is opaque: blending would change no
// pixel, so none is done.
// plain: the loop a program writes first, for comparison: the same state, buffer
// object and picture, but a draw call for each quad.
//
// For each line "<quads> <frames>" read from standard input, that many frames are
// drawn back to back and the last one waited for (drawn and put into the window by
// the server). The answer is the number of quads drawn and the draw calls of the
// last frame, then the frames' time and the whole process's CPU time (every thread:
// the rasteriser's too), both in nanoseconds. The program ends at the end of its
// input.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr int kMaxQuads = 100000;
// Quads a draw call takes: its vertices stay within 16-bit indices' reach.
constexpr int kQuadsPerDraw = 10000;

// The sprites' 32 x 32 colour ramp, three times over, then 32 rows of white: a
// textured quad maps the middle copy, so that filtering at its edges reads the
// rows a repeating 32 x 32 texture would; a plain quad samples the white.
constexpr int kTexture = 32;
constexpr int kAtlasRows = 4 * kTexture;

long long ProcessCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Vertex {
    GLfloat x, y;
    GLfloat s, t;
    GLubyte rgba[4];
};

// Two shared-memory pictures of the window that take turns: one is written while the
// server may still be copying the other.
class ShmPictures {
public:
    ShmPictures(Display *display, Window window) : m_display(display), m_window(window)
    {
        if (!XShmQueryExtension(display))
            return;
        m_completion = XShmGetEventBase(display) + ShmCompletion;
        m_gc = XCreateGC(display, window, 0, nullptr);
        const int screen = DefaultScreen(display);
        for (Picture &picture : m_pictures) {
            picture.image =
                XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                ZPixmap, nullptr, &picture.info, kWidth, kHeight);
            if (!picture.image || picture.image->bits_per_pixel != 32 || picture.image->bytes_per_line != kWidth * 4)
                return;
            picture.info.shmid = shmget(IPC_PRIVATE, std::size_t(kWidth) * kHeight * 4, IPC_CREAT | 0600);
            if (picture.info.shmid < 0)
                return;
            void *memory = shmat(picture.info.shmid, nullptr, 0);
            shmctl(picture.info.shmid, IPC_RMID, nullptr);
            if (memory == reinterpret_cast<void *>(-1))
                return;
            picture.info.shmaddr = picture.image->data = static_cast<char *>(memory);
            picture.info.readOnly = False;
            picture.attached = XShmAttach(display, &picture.info) != 0;
            if (!picture.attached)
                return;
        }
        XSync(display, False);
        m_ready = true;
    }
    ~ShmPictures()
    {
        Settle();
        for (Picture &picture : m_pictures) {
            if (picture.attached)
                XShmDetach(m_display, &picture.info);
            if (picture.info.shmaddr)
                shmdt(picture.info.shmaddr);
            if (picture.image) {
                picture.image->data = nullptr;
                XDestroyImage(picture.image);
            }
        }
        if (m_gc)
            XFreeGC(m_display, m_gc);
        XSync(m_display, False);
    }
    ShmPictures(const ShmPictures &) = delete;
    ShmPictures &operator=(const ShmPictures &) = delete;

    bool Ready() const { return m_ready; }

    // The next picture's pixels (blue, green, red, unused), once the server is done
    // with them.
    unsigned char *Next()
    {
        Picture &picture = m_pictures[m_next];
        while (picture.pending)
            WaitForCompletion();
        return reinterpret_cast<unsigned char *>(picture.image->data);
    }
    // Puts the picture Next gave into the window.
    void Put()
    {
        Picture &picture = m_pictures[m_next];
        XShmPutImage(m_display, m_window, m_gc, picture.image, 0, 0, 0, 0, kWidth, kHeight, True);
        XFlush(m_display);
        picture.pending = true;
        m_next = 1 - m_next;
    }
    // Waits until the server has copied every picture put.
    void Settle()
    {
        while (m_pictures[0].pending || m_pictures[1].pending)
            WaitForCompletion();
    }

private:
    struct Picture {
        XImage *image = nullptr;
        XShmSegmentInfo info{};
        bool attached = false;
        bool pending = false;
    };

    void WaitForCompletion()
    {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != m_completion)
            return;
        const auto *done = reinterpret_cast<const XShmCompletionEvent *>(&event);
        for (Picture &picture : m_pictures)
            if (picture.info.shmseg == done->shmseg)
                picture.pending = false;
    }

    Display *m_display;
    Window m_window;
    GC m_gc = nullptr;
    int m_completion = 0;
    Picture m_pictures[2];
    int m_next = 0;
    bool m_ready = false;
};

bool Textured(int quad)
{
    return quad % 2 != 0;
}

// The quads' vertices, four a quad, and the two triangles of each.
void MakeQuads(int quads, std::vector<Vertex> &vertices, std::vector<GLushort> &indices)
{
    vertices.clear();
    for (int i = 0; i < quads; ++i) {
        const GLfloat x = GLfloat((i * 37) % 440), y = GLfloat((i * 53) % 600);
        const GLubyte r = GLubyte(i), g = GLubyte(255 - i);
        const bool textured = Textured(i);
        const GLfloat top = textured ? 1.0f / 4 : 3.5f / 4, bottom = textured ? 2.0f / 4 : 3.5f / 4;
        const GLfloat left = textured ? 0.0f : 0.5f, right = textured ? 1.0f : 0.5f;
        vertices.push_back({x, y, left, top, {r, g, 128, 255}});
        vertices.push_back({x, y + 40, left, bottom, {r, g, 128, 255}});
        vertices.push_back({x + 40, y, right, top, {r, g, 128, 255}});
        vertices.push_back({x + 40, y + 40, right, bottom, {r, g, 128, 255}});
    }
    // The same pattern for every draw call: it starts its own vertices at zero.
    indices.clear();
    for (int q = 0; q < kQuadsPerDraw; ++q) {
        const GLushort v = GLushort(4 * q);
        for (const GLushort corner : {0, 1, 2, 2, 1, 3})
            indices.push_back(GLushort(v + corner));
    }
}

void PointAt(std::size_t firstVertex)
{
    const auto *base = reinterpret_cast<const char *>(firstVertex * sizeof(Vertex));
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), base + offsetof(Vertex, x));
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), base + offsetof(Vertex, s));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), base + offsetof(Vertex, rgba));
}

// One frame's quads; the draw calls it made.
int DrawBatched(int quads)
{
    int draws = 0;
    for (int first = 0; first < quads; first += kQuadsPerDraw) {
        const int count = quads - first < kQuadsPerDraw ? quads - first : kQuadsPerDraw;
        PointAt(std::size_t(first) * 4);
        glDrawElements(GL_TRIANGLES, 6 * count, GL_UNSIGNED_SHORT, nullptr);
        ++draws;
    }
    return draws;
}

int DrawPlain(int quads)
{
    for (int i = 0; i < quads; ++i)
        glDrawArrays(GL_TRIANGLE_STRIP, 4 * i, 4);
    return quads;
}

} // namespace

int main(int argc, char **argv)
{
    const bool plain = argc > 1 && std::strcmp(argv[1], "plain") == 0;
    if (argc > 2 || (argc > 1 && !plain && std::strcmp(argv[1], "batched") != 0)) {
        std::fprintf(stderr, "usage: raster-raw-peer [batched | plain]\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "raster-raw-peer: no X display\n");
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, 0);
    XStoreName(display, window, "Quads");
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event{}; event.type != MapNotify;)
        XNextEvent(display, &event);

    auto pictures = std::make_unique<ShmPictures>(display, window);
    if (!pictures->Ready()) {
        std::fprintf(stderr, "raster-raw-peer: the X server takes no shared memory\n");
        return 1;
    }

    // A display of no window system, for the pbuffer the frames are drawn in.
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay egl = getPlatformDisplay
                         ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                         : EGL_NO_DISPLAY;
    if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API)) {
        std::fprintf(stderr, "raster-raw-peer: no EGL display\n");
        return 1;
    }
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_NONE};
    // Of the configurations, one of the window's 8-bit colours with 8-bit alpha: it
    // reads back as the window takes it, with no conversion (the first one offered
    // has deeper colours).
    EGLConfig configs[64];
    EGLint count = 0;
    if (!eglChooseConfig(egl, attributes, configs, 64, &count) || count < 1) {
        std::fprintf(stderr, "raster-raw-peer: no EGL configuration\n");
        return 1;
    }
    EGLConfig config = configs[0];
    for (int i = count - 1; i >= 0; --i) {
        EGLint red = 0, green = 0, blue = 0, alpha = 0;
        eglGetConfigAttrib(egl, configs[i], EGL_RED_SIZE, &red);
        eglGetConfigAttrib(egl, configs[i], EGL_GREEN_SIZE, &green);
        eglGetConfigAttrib(egl, configs[i], EGL_BLUE_SIZE, &blue);
        eglGetConfigAttrib(egl, configs[i], EGL_ALPHA_SIZE, &alpha);
        if (red == 8 && green == 8 && blue == 8 && alpha == 8)
            config = configs[i];
    }
    const EGLint size[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
    const EGLSurface surface = eglCreatePbufferSurface(egl, config, size);
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    const EGLContext context = eglCreateContext(egl, config, EGL_NO_CONTEXT, version);
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT || !eglMakeCurrent(egl, surface, surface, context)) {
        std::fprintf(stderr, "raster-raw-peer: no EGL context\n");
        return 1;
    }
    // Read back in the window's byte order where GL offers it, else turned here.
    const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    const bool readsBgra = extensions && std::strstr(extensions, "GL_EXT_read_format_bgra");
    glPixelStorei(GL_PACK_ALIGNMENT, 4);

    std::vector<GLubyte> texels(std::size_t(kTexture) * kAtlasRows * 4, 255);
    for (int row = 0; row < 3 * kTexture; ++row)
        for (int column = 0; column < kTexture; ++column) {
            const int i = (row % kTexture) * kTexture + column;
            GLubyte *texel = &texels[std::size_t(4 * (row * kTexture + column))];
            texel[0] = GLubyte(i * 7);
            texel[1] = GLubyte(i * 3);
            texel[2] = GLubyte(i);
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTexture, kAtlasRows, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The page's top row at GL's row 0, which glReadPixels gives first, as the window
    // takes it.
    glOrthof(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0, 0, 0, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    GLuint buffers[2] = {};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);

    int quads = 0, frames = 0, frame = 0, made = 0, draws = 0;
    std::vector<Vertex> vertices;
    std::vector<GLushort> indices;
    while (std::scanf("%d %d", &quads, &frames) == 2) {
        if (quads < 1 || quads > kMaxQuads || frames < 1 || frames > 100000)
            return 2;
        if (quads != made) {
            // Made when the page changes, not in its frames.
            MakeQuads(quads, vertices, indices);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                         GL_STATIC_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
                         GL_STATIC_DRAW);
            PointAt(0);
            made = quads;
        }
        const long long cpuStart = ProcessCpuNs();
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f) {
            ++frame;
            glClear(GL_COLOR_BUFFER_BIT);
            glLoadIdentity();
            glTranslatef(-GLfloat(frame & 7), 0, 0);
            draws = plain ? DrawPlain(quads) : DrawBatched(quads);
            unsigned char *pixels = pictures->Next();
            glReadPixels(0, 0, kWidth, kHeight, readsBgra ? GL_BGRA_EXT : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            if (!readsBgra)
                for (std::size_t i = 0; i < std::size_t(kWidth) * kHeight * 4; i += 4)
                    std::swap(pixels[i], pixels[i + 2]);
            pictures->Put();
        }
        pictures->Settle();
        XSync(display, False);
        const long long wall =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        const bool failed = glGetError() != GL_NO_ERROR;
        std::printf("%d %d\n%lld %lld\n", failed ? 0 : quads, draws, wall, ProcessCpuNs() - cpuStart);
        std::fflush(stdout);
    }
    glDeleteBuffers(2, buffers);
    eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(egl, context);
    eglDestroySurface(egl, surface);
    eglTerminate(egl);
    pictures.reset();
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
