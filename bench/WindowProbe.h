#pragma once
// Starts a program under the current X display and watches, from outside,
// when its windows are mapped and when they show painted content: the X
// server's own picture of each window is read every few milliseconds. A
// window counts as painted when nearly all of it differs from the black an
// unpainted window shows.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tavlex_bench {

struct WindowTimes {
    double mapped = -1;    // seconds from the start, -1: never
    double painted = -1;
};

struct ProbeResult {
    bool started = false;
    WindowTimes main;      // the first window whose title is the main title
    WindowTimes splash;    // the first window whose title is the splash title
};

inline double Now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

class WindowProbe {
public:
    WindowProbe() : m_dpy(XOpenDisplay(nullptr)) {
        // A window may go between two requests about it; that is no reason to end.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (m_dpy) {
            m_pidAtom = XInternAtom(m_dpy, "_NET_WM_PID", False);
            m_nameAtom = XInternAtom(m_dpy, "_NET_WM_NAME", False);
            m_utf8 = XInternAtom(m_dpy, "UTF8_STRING", False);
        }
    }
    ~WindowProbe() {
        if (m_dpy) XCloseDisplay(m_dpy);
    }
    bool HaveDisplay() const { return m_dpy != nullptr; }

    // Runs argv with the environment given (NAME=value entries that replace
    // this one's of the same name), waits up to timeout seconds for the main
    // window to be painted, then ends the program.
    ProbeResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& mainTitle, const std::string& splashTitle, double timeout = 20) {
        ProbeResult r;
        // A name given twice takes its first value: the caller's entries of a
        // name given here are left out, so its own settings folders never win.
        auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
        std::vector<std::string> envStore;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            const bool replaced = std::any_of(env.begin(), env.end(),
                                              [&](const std::string& mine) { return nameOf(mine) == nameOf(entry); });
            if (!replaced) envStore.push_back(entry);
        }
        for (const std::string& e : env) envStore.push_back(e);
        std::vector<char*> envp, args;
        for (std::string& e : envStore) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStore = argv;
        for (std::string& a : argStore) args.push_back(a.data());
        args.push_back(nullptr);
        pid_t pid = 0;
        const double t0 = Now();
        if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) return r;
        r.started = true;
        while (Now() - t0 < timeout) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                break;
            }
            look(pid, t0, mainTitle, splashTitle, r);
            if (r.main.painted >= 0) break;
            usleep(2000);
        }
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return r;
    }

private:
    void look(pid_t pid, double t0, const std::string& mainTitle, const std::string& splashTitle, ProbeResult& r) {
        std::vector<Window> wins;
        collect(DefaultRootWindow(m_dpy), 0, pid, wins);
        for (Window w : wins) {
            const std::string title = name(w);
            WindowTimes* t = title == mainTitle ? &r.main : title == splashTitle ? &r.splash : nullptr;
            if (!t || t->painted >= 0) continue;
            XWindowAttributes a;
            if (!XGetWindowAttributes(m_dpy, w, &a) || a.map_state != IsViewable) continue;
            const double now = Now() - t0;
            if (t->mapped < 0) t->mapped = now;
            if (painted(w, a.width, a.height)) t->painted = Now() - t0;
        }
    }

    void collect(Window w, int depth, pid_t pid, std::vector<Window>& out) {
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(m_dpy, w, &root, &parent, &kids, &n)) return;
        for (unsigned i = 0; i < n; ++i) {
            if (windowPid(kids[i]) == long(pid)) out.push_back(kids[i]);
            else if (depth < 2) collect(kids[i], depth + 1, pid, out);
        }
        if (kids) XFree(kids);
    }

    long windowPid(Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(m_dpy, w, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) ==
                Success && data && n == 1 && format == 32)
            pid = long(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return pid;
    }

    std::string name(Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        std::string s;
        if (XGetWindowProperty(m_dpy, w, m_nameAtom, 0, 256, False, m_utf8, &type, &format, &n, &after, &data) ==
                Success && data)
            s.assign(reinterpret_cast<char*>(data), n);
        if (data) XFree(data);
        return s;
    }

    // Nearly all of the window's part on the screen differs from black (one
    // pixel in 64 looked at). The server gives no picture of a rectangle that
    // is not all on the screen, so a window larger than the screen, or
    // placed partly off it, is looked at where it is on the screen.
    bool painted(Window w, int width, int height) {
        if (width <= 0 || height <= 0) return false;
        const Window root = DefaultRootWindow(m_dpy);
        int rootX = 0, rootY = 0;
        Window child = 0;
        if (!XTranslateCoordinates(m_dpy, w, root, 0, 0, &rootX, &rootY, &child)) return false;
        const int screenW = DisplayWidth(m_dpy, DefaultScreen(m_dpy));
        const int screenH = DisplayHeight(m_dpy, DefaultScreen(m_dpy));
        const int left = std::max(0, -rootX), top = std::max(0, -rootY);
        const int right = std::min(width, screenW - rootX), bottom = std::min(height, screenH - rootY);
        if (right <= left || bottom <= top) return false;
        XImage* img = XGetImage(m_dpy, w, left, top, unsigned(right - left), unsigned(bottom - top), AllPlanes, ZPixmap);
        if (!img) return false;
        long seen = 0, black = 0;
        for (int y = 0; y < bottom - top; y += 8)
            for (int x = 0; x < right - left; x += 8) {
                ++seen;
                if ((XGetPixel(img, x, y) & 0xFFFFFF) == 0) ++black;
            }
        XDestroyImage(img);
        return seen > 0 && black * 10 < seen;
    }

    Display* m_dpy;
    Atom m_pidAtom = 0, m_nameAtom = 0, m_utf8 = 0;
};

} // namespace tavlex_bench
