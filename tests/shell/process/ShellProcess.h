#pragma once
// Trelin as a user runs it: its own X server (Xvfb), a private device root made
// from the bundled content and a private runtime folder; the shell's standard
// error (where its log goes) is kept in a file that tests read.
#include "tests/support/PrivateXServer.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// Xlib's connection, named here without Xlib's macros.
struct _XDisplay;

namespace shelltest {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb &) const = default;
};

// A picture of the 480 x 640 desktop.
class Picture {
public:
    Picture() = default;
    // Row by row from the top left; anything but 480 x 640 pixels makes an empty picture.
    explicit Picture(std::vector<Rgb> pixels);
    Rgb At(int x, int y) const;
    // The colour found most often in the rectangle.
    Rgb Dominant(int x, int y, int width, int height) const;
    bool Empty() const { return m_pixels.empty(); }

private:
    std::vector<Rgb> m_pixels;
};

class ShellProcess {
public:
    // Starts an X server; the device root is made from the bundled content by the
    // shell itself unless PrepareDevice made it first.
    ShellProcess();
    ~ShellProcess();
    ShellProcess(const ShellProcess &) = delete;
    ShellProcess &operator=(const ShellProcess &) = delete;

    bool DisplayReady() const { return m_xserver.Ready(); }
    // The X display of this shell (":N").
    const std::string &DisplayName() const { return m_display; }
    const std::string &Error() const { return m_error; }

    // Copies the bundled content into the device root now, so a test can change it.
    void PrepareDevice();
    std::string DevicePath(const std::string &relative) const { return m_base + "/device/" + relative; }
    std::string Base() const { return m_base; }

    // Runs `program` as the shell, its first instance and the others, instead of
    // this build's Trelin (a benchmark beside another build's shell).
    void UseProgram(const std::string &program) { m_program = program; }
    // Starts the first instance; false when it could not be spawned.
    bool Start(const std::vector<std::string> &arguments = {});
    // Runs another instance (or trelin-screen, trelin-device) to its end; its exit
    // status, or -1 when it did not end within the timeout (it is then killed).
    int RunInstance(const std::vector<std::string> &arguments, std::chrono::seconds timeout = std::chrono::seconds(30));
    // trelin-screen; a press (click, press, drag, pull) first waits for AwaitPageDrawn.
    int RunScreen(const std::vector<std::string> &arguments);
    // The shell takes no press made before the page that took input was drawn (a
    // person could not have seen it): a finger waits for that frame. True at once
    // while input is off (a press is meant to go nowhere then), false when the frame
    // did not come in time.
    bool AwaitPageDrawn(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    int RunDevice(const std::vector<std::string> &arguments);
    // Runs any program as RunInstance does, in the shell's environment changed by
    // `changes`: "NAME=VALUE" sets a variable, a bare "NAME" removes it.
    int RunProgram(const std::string &program, const std::vector<std::string> &arguments,
                   const std::vector<std::string> &changes, std::chrono::seconds timeout = std::chrono::seconds(30));
    // What the other instances and programs wrote (standard output and error).
    std::string InstanceLog() const;

    // Waits until the shell's log holds the text (counting from `after` bytes);
    // false when the time ran out or the shell ended first without it.
    bool WaitForLog(const std::string &text, std::chrono::seconds timeout = std::chrono::seconds(30),
                    std::size_t after = 0);
    std::size_t LogSize() const;
    std::string Log() const;
    std::size_t CountInLog(const std::string &text) const;

    // A picture of the desktop now, read from the X server as trelin-screen shot
    // reads it; empty (said on standard error) when the window could not be read.
    Picture Shot();
    // Waits until the pixel has the colour (within a small tolerance).
    bool WaitForPixel(int x, int y, Rgb colour, std::chrono::seconds timeout = std::chrono::seconds(20));

    // Waits for the first instance to end; its exit status, -1 on time-out.
    int Wait(std::chrono::seconds timeout = std::chrono::seconds(30));
    void Kill(int signal);
    bool Running();
    pid_t Pid() const { return m_shell; }

    // CPU time (user + system, clock ticks) and voluntary context switches of the shell.
    bool Usage(long &cpuTicks, long &wakeUps) const;

private:
    pid_t Spawn(const std::string &program, const std::vector<std::string> &arguments, const std::string &output,
                const std::vector<std::string> &changes = {});

    // Goes last, after the shell that drew on it.
    testsupport::PrivateXServer m_xserver;
    std::string m_program;
    std::string m_base;
    std::string m_display;
    std::string m_error;
    pid_t m_shell = -1;
    int m_shellStatus = 0;
    bool m_shellEnded = false;
    // The connection pictures are read on, opened at the first; closed before the
    // server ends.
    _XDisplay *m_view = nullptr;
};

bool Near(const Rgb &a, const Rgb &b, int tolerance = 6);

} // namespace shelltest
