// The X11 backend against a real X server (run in Xvfb by in_xvfb.py): the
// error trap takes only the errors of its own requests, a bitmap resized in
// steps makes one shared-memory segment when it is first shown, and render
// workers leave the ending signals to the main loop's thread, and a server
// without DPMS leaves the display's power unwatched. Sees the
// backend's internal headers; no engine, no program.
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Thread.h"
#include "common/backend.h"
#include "x11/display.h"
#include "x11/dpms_query.h"
#include "x11/pixel_layout.h"
#include "x11/window_image.h"

namespace {

namespace x11 = platform::x11;

class X11Backend : public ::testing::Test {
protected:
    static void SetUpTestSuite() { x11::OpenDisplay(); }

    Display* dpy() { return x11::Connection(); }

    Window MakeWindow(unsigned width, unsigned height) {
        const Window w = XCreateSimpleWindow(dpy(), DefaultRootWindow(dpy()), 0, 0, width, height, 0, 0, 0);
        XMapWindow(dpy(), w);
        XSync(dpy(), False);
        return w;
    }
};

TEST_F(X11Backend, TrapTakesTheErrorsOfItsOwnRequests) {
    x11::ErrorTrap trap;
    XClearWindow(dpy(), 0x3ffff01);  // no such window
    EXPECT_EQ(trap.Sync(), BadWindow);
    EXPECT_EQ(x11::ExitCode(), 0) << "a trapped error took the handler's usual course";
}

// A request to a window that has just gone (a put, a clear) fails after the
// trap of a later request has started: the error is the lost window's, which
// ends the program, not the trapped requests', whose success keeps MIT-SHM.
TEST_F(X11Backend, TrapLeavesAnEarlierRequestsErrorToTheHandler) {
    const Window lost = MakeWindow(16, 16);
    x11::WatchWindow(lost);
    // Another client's view: the window is destroyed, and our next request to it fails.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, lost);
    XSync(other, False);
    XCloseDisplay(other);
    XClearWindow(dpy(), lost);
    XFlush(dpy());
    int trapped = -1;
    {
        x11::ErrorTrap trap;
        XNoOp(dpy());
        trapped = trap.Sync();
    }
    EXPECT_EQ(trapped, 0) << "the trap took an error of a request made before it";
    EXPECT_TRUE(x11::MustEnd()) << "the lost window's error was swallowed";
    EXPECT_EQ(x11::ExitCode(), 0);
    x11::ForgetWindow(lost);
}

// Segments of this process that exist now: their sizes in bytes.
std::vector<unsigned long> OwnSegments() {
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);  // the heading
    std::vector<unsigned long> sizes;
    while (std::getline(table, line)) {
        std::istringstream row(line);
        std::string key, id, perms, size, cpid;
        row >> key >> id >> perms >> size >> cpid;
        if (std::stol(cpid) == ::getpid()) sizes.push_back(std::stoul(size));
    }
    return sizes;
}

x11::PixelLayout DefaultLayout(Display* dpy) {
    const Visual* v = DefaultVisual(dpy, DefaultScreen(dpy));
    const x11::VisualFormat format{v->c_class, DefaultDepth(dpy, DefaultScreen(dpy)), 32,
                                   static_cast<std::uint32_t>(v->red_mask), static_cast<std::uint32_t>(v->green_mask),
                                   static_cast<std::uint32_t>(v->blue_mask)};
    x11::PixelLayout layout;
    String why;
    EXPECT_TRUE(x11::PixelLayout::For(format, layout, why)) << why;
    return layout;
}

// The engine resizes its bitmap as height, then width, then format: only the
// size a frame is shown at gets a segment, and it gets one.
TEST_F(X11Backend, BitmapResizedInStepsMakesOneSegmentWhenShown) {
    ASSERT_TRUE(x11::ShmUsable()) << "the test server has MIT-SHM";
    const Window window = MakeWindow(200, 100);
    x11::WindowImage image(window, DefaultVisual(dpy(), DefaultScreen(dpy())), DefaultDepth(dpy(), DefaultScreen(dpy())),
                           DefaultLayout(dpy()));
    TBitmap bitmap;
    struct Step {
        int width, height;
    };
    for (const Step size : {Step{120, 70}, Step{160, 90}, Step{50, 30}}) {
        bitmap.SetHeight(size.height);
        bitmap.SetWidth(size.width);
        bitmap.SetPixelFormat(pf32bit);
        XSync(dpy(), False);  // the server has let go of the segment of the last size
        EXPECT_TRUE(OwnSegments().empty()) << "a segment before the bitmap was shown, at " << size.width << "x"
                                           << size.height;
        static_cast<std::uint32_t*>(bitmap.ScanLine(size.height - 1))[size.width - 1] = 0x00123456u;
        image.Put(&bitmap, 0, 0, size.width, size.height);
        XSync(dpy(), False);
        EXPECT_EQ(OwnSegments(), std::vector<unsigned long>{static_cast<unsigned long>(size.width * size.height * 4)});
        // The pixels came along into shared memory.
        EXPECT_EQ(static_cast<std::uint32_t*>(bitmap.ScanLine(size.height - 1))[size.width - 1], 0x00123456u);
        x11::WindowImage::ForgetPendingPuts();
    }
    XDestroyWindow(dpy(), window);
    XSync(dpy(), False);
}

class MaskProbe final : public TThread {
public:
    MaskProbe() { Start(); }
    ~MaskProbe() override { AwaitEnd(); }
    sigset_t mask{};

protected:
    void Execute() override { pthread_sigmask(SIG_BLOCK, nullptr, &mask); }
};

TEST_F(X11Backend, WorkersLeaveTheEndingSignalsToTheMainThread) {
    sigset_t before, after;
    pthread_sigmask(SIG_BLOCK, nullptr, &before);
    MaskProbe worker;
    worker.WaitFor();
    pthread_sigmask(SIG_BLOCK, nullptr, &after);
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
        EXPECT_TRUE(sigismember(&worker.mask, s)) << "signal " << s << " can reach a worker";
        EXPECT_EQ(sigismember(&after, s), sigismember(&before, s)) << "the creator's mask changed for " << s;
    }
}

// Xvfb has no DPMS: the program asks nothing of it and says it hears nothing.
TEST_F(X11Backend, ServerWithoutDpmsLeavesThePowerUnwatched) {
    x11::DpmsState state;
    EXPECT_FALSE(x11::DpmsAvailable());
    EXPECT_FALSE(x11::ReadDpms(state));
    EXPECT_STREQ(platform::backend::WatchDisplayPower(), "none");
    platform::backend::StopDisplayPower();
    EXPECT_EQ(x11::ExitCode(), 0) << "asking for DPMS was an error";
}

}  // namespace
