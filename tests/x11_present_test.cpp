// Pixels reaching a real X window (the display of $DISPLAY, skipped without
// one): straight from memory shared with the server and in plain requests,
// through the presenter alone and through the Qt backend's canvas windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/qt/QtBackend.h"
#include "platform/qt/QtSession.h"
#include "platform/x11/HostWindow.h"
#include "platform/x11/XcbPresenter.h"

namespace vantorel {
namespace {

bool HaveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// The pixel at (x, y) of the window as the server holds it (0x00RRGGBB), or
// -1 when it cannot be read.
long long ReadPixel(xcb_connection_t* c, xcb_window_t window, std::int16_t x, std::int16_t y) {
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u), nullptr);
    if (!reply) return -1;
    long long pixel = -1;
    if (xcb_get_image_data_length(reply) >= 4) {
        std::uint32_t value = 0;
        std::memcpy(&value, xcb_get_image_data(reply), 4);
        pixel = value & 0xFFFFFF;
    }
    std::free(reply);
    return pixel;
}

// Waits (up to five seconds) until the pixel is `want`; returns the last one read.
template <class Pump>
long long WaitForPixel(xcb_connection_t* c, xcb_window_t window, std::int16_t x, std::int16_t y, long long want,
                       Pump pump) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    long long pixel = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        pump();
        pixel = ReadPixel(c, window, x, y);
        if (pixel == want) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pixel;
}

// A mapped override-redirect window of our own, `width` x `height` at (0, 0).
xcb_window_t MakeWindow(x11::XcbConnection& connection, std::uint16_t width, std::uint16_t height) {
    xcb_connection_t* c = connection.Get();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection.RootWindow(), 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(c, window);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return window;
}

struct PresentCase {
    const char* Name;
    bool Shared;
};
const PresentCase kPresentCases[] = {{"shared memory", true}, {"plain requests", false}};

// One rectangle of a 64 x 48 picture put at an offset: only that rectangle
// changes, each pixel from its own place in the picture.
TEST(XcbPresenter, PutsTheRectangleFromSharedMemoryOrPlainRequests) {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    x11::XcbConnection connection;
    for (const PresentCase& c : kPresentCases) {
        SCOPED_TRACE(c.Name);
        const xcb_window_t window = MakeWindow(connection, 100, 80);
        x11::XcbPresenter presenter(connection.Get(), window);
        ASSERT_TRUE(presenter.TakesSharedMemory());  // Xvfb at depth 24
        constexpr std::int32_t kW = 64, kH = 48, kStride = 70;
        std::unique_ptr<x11::XcbSharedMemory> shared;
        std::vector<std::uint32_t> plain;
        x11::TXcbPixels pixels{nullptr, c.Shared ? kW : kStride, kW, kH};
        std::uint32_t* bits = nullptr;
        if (c.Shared) {
            shared = x11::XcbSharedMemory::Make(connection.Get(), kW, kH);
            ASSERT_NE(shared, nullptr) << "a local server shares memory";
            bits = shared->Bits();
        } else {
            plain.assign(static_cast<std::size_t>(kStride) * kH, 0);
            bits = plain.data();
        }
        pixels.Bits = bits;
        for (std::int32_t y = 0; y < kH; ++y)
            for (std::int32_t x = 0; x < kW; ++x)
                bits[y * pixels.Stride + x] = static_cast<std::uint32_t>(x * 4) << 16 | static_cast<std::uint32_t>(y * 5) << 8 | 0x42;
        presenter.Put(pixels, shared.get(), {10, 5, 30, 25}, 20, 30);
        presenter.Sync();
        EXPECT_EQ(ReadPixel(connection.Get(), window, 30, 35), (10 * 4) << 16 | (5 * 5) << 8 | 0x42);
        EXPECT_EQ(ReadPixel(connection.Get(), window, 49, 54), (29 * 4) << 16 | (24 * 5) << 8 | 0x42);
        EXPECT_EQ(ReadPixel(connection.Get(), window, 50, 54), 0);  // right of the rectangle
        EXPECT_EQ(ReadPixel(connection.Get(), window, 30, 34), 0);  // above it
        xcb_destroy_window(connection.Get(), window);
    }
}

// A put from shared memory is sent at once and taken later: once AwaitTaken
// has returned, drawing into the memory changes nothing on the screen until
// the next put, so a frame drawn after a present never shows half-drawn. A
// window that goes while its put is outstanding does not hold the wait.
TEST(XcbPresenter, APutFromSharedMemoryIsTakenBeforeTheMemoryIsDrawnAgain) {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    x11::XcbConnection connection;
    xcb_connection_t* c = connection.Get();
    constexpr std::int32_t kW = 200, kH = 120;
    auto shared = x11::XcbSharedMemory::Make(c, kW, kH);
    ASSERT_NE(shared, nullptr) << "a local server shares memory";
    const x11::TXcbPixels pixels{shared->Bits(), kW, kW, kH};
    auto fill = [&](std::uint32_t colour) { std::fill_n(shared->Bits(), kW * kH, colour); };

    const xcb_window_t window = MakeWindow(connection, kW, kH);
    x11::XcbPresenter presenter(c, window);
    EXPECT_FALSE(presenter.Taking());
    presenter.AwaitTaken();  // nothing due: returns at once
    fill(0x00102030);
    presenter.Put(pixels, shared.get(), {0, 0, kW, kH}, 0, 0);
    presenter.Flush();
    EXPECT_TRUE(presenter.Taking());
    presenter.AwaitTaken();
    EXPECT_FALSE(presenter.Taking());
    fill(0x00A0B0C0);  // the next frame, drawn after the wait
    for (const auto& [x, y] : {std::pair<std::int16_t, std::int16_t>{0, 0}, {kW / 2, kH / 2}, {kW - 1, kH - 1}})
        EXPECT_EQ(ReadPixel(c, window, x, y), 0x102030) << "at " << x << "," << y << ": the frame presented, whole";
    presenter.Put(pixels, shared.get(), {0, 0, kW, kH}, 0, 0);
    presenter.Sync();
    EXPECT_EQ(ReadPixel(c, window, kW - 1, kH - 1), 0xA0B0C0);

    // Two segments by turns: waiting for the first leaves the second's put outstanding.
    auto other = x11::XcbSharedMemory::Make(c, kW, kH);
    ASSERT_NE(other, nullptr);
    std::fill_n(other->Bits(), kW * kH, 0x00405060u);
    presenter.Put(pixels, shared.get(), {0, 0, kW, kH}, 0, 0);
    presenter.Flush();
    presenter.Put({other->Bits(), kW, kW, kH}, other.get(), {0, 0, kW, kH}, 0, 0);
    presenter.Flush();
    presenter.AwaitTaken(shared.get());
    EXPECT_TRUE(presenter.Taking()) << "the second segment's put is still to be waited for";
    presenter.AwaitTaken(other.get());
    EXPECT_FALSE(presenter.Taking());
    EXPECT_EQ(ReadPixel(c, window, 5, 5), 0x405060);
    presenter.Put(pixels, shared.get(), {0, 0, kW, kH}, 0, 0);
    presenter.AwaitTaken(shared.get());  // sent by the wait itself
    EXPECT_FALSE(presenter.Taking());
    EXPECT_EQ(ReadPixel(c, window, 5, 5), 0xA0B0C0);

    // Put, then the window goes before the reply is taken.
    presenter.Put(pixels, shared.get(), {0, 0, kW, kH}, 0, 0);
    presenter.Flush();
    xcb_destroy_window(c, window);
    xcb_flush(c);
    presenter.AwaitTaken();
    EXPECT_FALSE(presenter.Taking());
    presenter.Put(pixels, shared.get(), {0, 0, 10, 10}, 0, 0);  // into a window that has gone: nothing
    presenter.Sync();
    EXPECT_FALSE(xcb_connection_has_error(c));
}

// The Qt backend's full-screen canvas window on X: the form's pixels are the
// shared memory itself, or (shared memory off) its own, and reach the screen.
TEST(QtCanvasWindowOnX, ShowsTheFormsPixelsWithAndWithoutSharedMemory) {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    qt::QtSession session("x11_present_test");
    ASSERT_TRUE(session.Available());
    qt::QtBackend backend(session);
    auto* native = session.App().nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(native, nullptr);
    xcb_connection_t* c = native->connection();
    TWindowId id = 0;
    for (const PresentCase& k : kPresentCases) {
        SCOPED_TRACE(k.Name);
        ++id;
        backend.UseSharedMemory(k.Shared);
        constexpr std::int32_t kW = 320, kH = 200;
        backend.CreateWindow(id, {{0, 0, kW, kH}, bsNone});
        backend.SetWindowVisible(id, true);
        const TWindowSurface surface = backend.CreateSurface(id, kW, kH);
        EXPECT_EQ(surface.Bits != nullptr, k.Shared);
        std::vector<std::uint32_t> own;
        std::uint32_t* bits = surface.Bits;
        std::int32_t stride = surface.Stride;
        if (!bits) {
            stride = kW + 8;
            own.assign(static_cast<std::size_t>(stride) * kH, 0);
            bits = own.data();
        }
        const std::uint32_t colour = k.Shared ? 0x00C03010 : 0x001030C0;
        for (std::int32_t y = 0; y < kH; ++y)
            for (std::int32_t x = 0; x < kW; ++x) bits[y * stride + x] = x < 100 ? colour : 0x00FFFFFF;
        const TRect all{0, 0, kW, kH};
        auto pump = [&] {
            TEvent event;
            while (backend.PollEvent(event)) {
                if (event.Kind == TEventKind::Expose) backend.Present(id, {bits, kW, kH, stride}, &event.Area, 1);
            }
        };
        backend.Present(id, {bits, kW, kH, stride}, &all, 1);
        const auto window = static_cast<xcb_window_t>(backend.NativeHandle(id));
        EXPECT_EQ(WaitForPixel(c, window, 50, 150, colour, pump), colour);
        EXPECT_EQ(WaitForPixel(c, window, 250, 20, 0xFFFFFF, pump), 0xFFFFFF);
        // The next frame drawn at once after its present and BeforeDraw: the
        // window keeps the frame presented, whole, until the next present.
        backend.Present(id, {bits, kW, kH, stride}, &all, 1);
        backend.BeforeDraw(id, bits);
        for (std::int32_t y = 0; y < kH; ++y) std::fill_n(bits + y * stride, kW, 0x00305070u);
        EXPECT_EQ(ReadPixel(c, window, 50, 150), colour);
        EXPECT_EQ(ReadPixel(c, window, kW - 1, kH - 1), 0xFFFFFF);
        backend.Present(id, {bits, kW, kH, stride}, &all, 1);
        EXPECT_EQ(WaitForPixel(c, window, kW - 1, kH - 1, 0x305070, pump), 0x305070);
        // With shared memory a second segment: presented from, it shows the same way.
        EXPECT_EQ(surface.Second != nullptr, k.Shared);
        if (surface.Second) {
            std::fill_n(surface.Second, static_cast<std::size_t>(stride) * kH, 0x00207040u);
            backend.Present(id, {surface.Second, kW, kH, stride}, &all, 1);
            backend.BeforeDraw(id, surface.Second);
            EXPECT_EQ(ReadPixel(c, window, kW / 2, kH / 2), 0x207040);
        }
        backend.DestroyWindow(id);
    }
}

}  // namespace
}  // namespace vantorel
