// Starts a program and times its first window on the X display: when it is mapped, and when its first
// picture is on screen (the first colour in its pixels: an unpainted window is black, white or the grey
// root pattern). Prints "<pid> <map ms> <paint ms> <window id>" as soon as it knows, on a line of its own,
// then waits for the program and exits with its status. The times count from just before the program is
// started.
//
// The screen is cleared to black first: with no window manager a new window without a background shows
// what was on the screen before it, which would read as painted when an earlier program left a picture
// there.
//
// Usage: first-paint program [arguments...]     (bench/measure-window builds and runs it)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool coloured(unsigned long pixel) {
    const unsigned long r = pixel >> 16 & 0xFF;
    const unsigned long g = pixel >> 8 & 0xFF;
    const unsigned long b = pixel & 0xFF;
    return r != g || g != b;
}

// Whether a row or a column through the middle of the window holds a colour.
bool painted(Display* display, Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable)
        return false;
    for (const bool row : {true, false}) {
        XImage* image = row ? XGetImage(display, window, 0, a.height / 2, a.width, 1, AllPlanes, ZPixmap)
                            : XGetImage(display, window, a.width / 2, 0, 1, a.height, AllPlanes, ZPixmap);
        if (!image)
            continue;
        bool found = false;
        for (int i = 0; i < (row ? a.width : a.height) && !found; ++i)
            found = coloured(row ? XGetPixel(image, i, 0) : XGetPixel(image, 0, i));
        XDestroyImage(image);
        if (found)
            return true;
    }
    return false;
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0; // a window may go away while it is looked at
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: first-paint program [arguments...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first-paint: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    XSetWindowBackground(display, root, BlackPixel(display, DefaultScreen(display)));
    XClearWindow(display, root);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    if (pid < 0)
        return 2;

    double mapped = -1;
    double paint = -1;
    Window window = 0;
    while (paint < 0) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "first-paint: the program ended before showing a window\n");
            return 1;
        }
        if (msSince(start) > 10000) {
            std::fprintf(stderr, "first-paint: no window painted within 10 s\n");
            break;
        }
        if (!window) {
            // Nothing to look at yet: sleep in the X connection, not on a core the program may need.
            pollfd x{ConnectionNumber(display), POLLIN, 0};
            if (!XPending(display))
                poll(&x, 1, 5);
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect && window == 0) {
                window = event.xmap.window;
                mapped = msSince(start);
            }
        }
        if (window && painted(display, window))
            paint = msSince(start);
    }
    std::printf("%d %.1f %.1f %lu\n", static_cast<int>(pid), mapped, paint,
                static_cast<unsigned long>(window));
    std::fflush(stdout);
    XCloseDisplay(display);

    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
