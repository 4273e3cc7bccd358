// The reference side of bench_raster: a raw GL ES 1.x loop, as a program that draws
// for itself writes one, in a process of its own with nothing of the project linked
// in: an X window, an EGL window surface on it, and each frame a clear, the quads
// (half of them textured, each with its colour, blended) and a buffer swap. The
// driver is left as it comes: Mesa reads its own settings from the environment.
//
//   raster-raw-peer
//
// For each line "<quads> <frames>" read from standard input, that many frames are
// drawn back to back and the last one waited for (drawn and put into the window by
// the server). The answer is the number of quads drawn, then the frames' time and
// the whole process's CPU time (every thread: the rasteriser's too), both in
// nanoseconds. The program ends at the end of its input.
#include <EGL/egl.h>
#include <GLES/gl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <vector>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;

long long ProcessCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

} // namespace

int main()
{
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

    EGLDisplay egl = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(display));
    if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API)) {
        std::fprintf(stderr, "raster-raw-peer: no EGL display\n");
        return 1;
    }
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_WINDOW_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_ES_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(egl, attributes, &config, 1, &count) || count < 1) {
        std::fprintf(stderr, "raster-raw-peer: no EGL configuration\n");
        return 1;
    }
    const EGLSurface surface = eglCreateWindowSurface(egl, config, static_cast<EGLNativeWindowType>(window), nullptr);
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    const EGLContext context = eglCreateContext(egl, config, EGL_NO_CONTEXT, version);
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT || !eglMakeCurrent(egl, surface, surface, context)) {
        std::fprintf(stderr, "raster-raw-peer: no EGL context\n");
        return 1;
    }

    std::vector<GLubyte> texels(32 * 32 * 4);
    for (int i = 0; i < 32 * 32; ++i) {
        texels[size_t(4 * i)] = GLubyte(i * 7);
        texels[size_t(4 * i + 1)] = GLubyte(i * 3);
        texels[size_t(4 * i + 2)] = GLubyte(i);
        texels[size_t(4 * i + 3)] = 255;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, kWidth, kHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    static const GLfloat coords[] = {0, 0, 0, 1, 1, 0, 1, 1};
    glTexCoordPointer(2, GL_FLOAT, 0, coords);

    int quads = 0, frames = 0, frame = 0;
    std::vector<GLfloat> corners;
    while (std::scanf("%d %d", &quads, &frames) == 2) {
        if (quads < 1 || quads > 100000 || frames < 1 || frames > 100000)
            return 2;
        corners.resize(size_t(quads) * 8);
        for (int i = 0; i < quads; ++i) {
            const GLfloat x = GLfloat((i * 37) % 440), y = GLfloat((i * 53) % 600);
            const GLfloat quad[] = {x, y, x, y + 40, x + 40, y, x + 40, y + 40};
            std::copy(std::begin(quad), std::end(quad), corners.begin() + i * 8);
        }
        const long long cpuStart = ProcessCpuNs();
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f) {
            ++frame;
            glClear(GL_COLOR_BUFFER_BIT);
            glLoadIdentity();
            glTranslatef(-GLfloat(frame & 7), 0, 0);
            for (int i = 0; i < quads; ++i) {
                if (i % 2) {
                    glEnable(GL_TEXTURE_2D);
                    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                } else {
                    glDisable(GL_TEXTURE_2D);
                    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
                }
                glColor4ub(GLubyte(i), GLubyte(255 - i), 128, 255);
                glVertexPointer(2, GL_FLOAT, 0, &corners[size_t(i) * 8]);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
            eglSwapBuffers(egl, surface);
        }
        glFinish();
        XSync(display, False);
        const long long wall =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        std::printf("%d\n%lld %lld\n", quads, wall, ProcessCpuNs() - cpuStart);
        std::fflush(stdout);
    }
    eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(egl, context);
    eglDestroySurface(egl, surface);
    eglTerminate(egl);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
