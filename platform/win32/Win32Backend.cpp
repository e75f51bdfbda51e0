// The Win32 backend: window class and procedure, DIB-section presenting,
// input conversion, waits on the message queue, clock, refresh interval and the
// window services.
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <vector>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/TimeText.h"
#include "platform/win32/Win32Backend.h"
// Last: <windows.h> defines macros (WM_USER, CreateWindow) that our headers must not see.
#include "platform/win32/WinApi.h"
#include <mmsystem.h>

namespace vantorel::win32 {

namespace {

// Turns system window messages into queued TEvents and shows forms' pixels through a DIB section
// per window. PollEvent and WaitUntil run Pump, whose dispatching enters WindowProc; that finds
// the Window through the handle's user data and the Impl through the class's extra bytes, and
// Handle appends to the queue that PollEvent empties. Pixels go the other way: CreateSurface lends
// out a window's DIB memory, Present invalidates the changed parts, and WM_PAINT, reached through
// the same pump, copies them to the screen. The methods that take a window's id do nothing, or
// return an empty result, for one that CreateWindow has not made.
constexpr const char* kWindowClass = "TVantorel02Window";

// The system's text for the calling thread's last error, after `what`.
Exception SystemError(const std::string& what) {
    // Read first, because the calls below may overwrite the thread's last error.
    const DWORD code = GetLastError();
    char text[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == '.')) --length;
    // System messages end in a full stop and a line break, which the loop above dropped: "Access
    // is denied.\r\n" becomes "Access is denied". A code without a text gives the caller's words
    // alone.
    if (length == 0) return Exception(what);
    return Exception(what + ": " + std::string(text, length));
}

// A window's pixels as the screen sees them: a top-down 32-bit DIB section
// selected into a memory device context.
class Surface {
public:
    Surface() = default;
    ~Surface() { Release(); }
    // A copy would own the same handles and delete them a second time.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Makes the surface `width` by `height`; false when the system refused.
    bool Resize(std::int32_t width, std::int32_t height) {
        // At an unchanged size the memory stays where it is, so a pointer given out by
        // CreateSurface remains valid and the picture is kept. Another size frees the old memory,
        // and pointers into it die.
        if (width == width_ && height == height_ && dc_) return true;
        Release();
        // Release has run already, so a refused size leaves an empty surface with null Dc() and
        // Bits(), not the former one.
        if (width <= 0 || height <= 0) return false;
        BITMAPINFO info = win32::TopDownDib(width, height);
        void* bits = nullptr;
        dc_ = CreateCompatibleDC(nullptr);
        if (!dc_) return false;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap_ || !bits) {
            // Undoes the half-made surface, so that a non-null dc_ means that the bitmap and its
            // bits exist too; WM_PAINT and the early return above rely on that.
            Release();
            return false;
        }
        // The bitmap a new device context comes with is kept, since Release has to put it back.
        old_ = SelectObject(dc_, bitmap_);
        bits_ = static_cast<std::uint32_t*>(bits);
        width_ = width;
        height_ = height;
        return true;
    }

    HDC Dc() const { return dc_; }
    std::uint32_t* Bits() const { return bits_; }
    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }

private:
    void Release() {
        // GDI does not delete a bitmap that is still selected into a device context, so the former
        // one goes back first. Null members are skipped, which lets this serve a partly built
        // surface as well.
        if (dc_ && old_) SelectObject(dc_, old_);
        if (bitmap_) DeleteObject(bitmap_);
        if (dc_) DeleteDC(dc_);
        dc_ = nullptr;
        bitmap_ = nullptr;
        old_ = nullptr;
        bits_ = nullptr;
        width_ = height_ = 0;
    }

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    // Points into the memory of bitmap_ and dies with it; it is not freed by itself.
    std::uint32_t* bits_ = nullptr;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

// One form's system window and its pixels. The system holds this object's address as the window's
// user data, so it must stay in place, behind its unique_ptr, for as long as the system window
// exists.
struct Window {
    TWindowId Id = 0;
    // Null until CreateWindow has the handle and again once DestroyWindow begins; WindowProc takes
    // null as the sign to queue nothing.
    HWND Handle = nullptr;
    bool TakesFocus = true;
    Surface Pixels;
};

// The monitors through EnumDisplayMonitors and GetMonitorInfoA, looked up at
// run time (Windows 95 and NT 4.0 have one display and neither entry point).
using EnumDisplayMonitorsFn = BOOL(WINAPI*)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
using GetMonitorInfoFn = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);

// The caller gets nullptr where the system lacks the entry. F must match the real signature,
// calling convention included, because the casts check nothing.
template <typename F>
F User32Entry(const char* name) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    FARPROC proc = user32 ? GetProcAddress(user32, name) : nullptr;
    return proc ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc)) : nullptr;
}

struct MonitorList {
    GetMonitorInfoFn Info = nullptr;
    std::vector<TMonitor> Monitors;
};

// The system calls this while Monitors waits inside the enumeration, so the data may point at a
// local variable there. Info must not be null; Monitors tests it beforehand.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto& list = *reinterpret_cast<MonitorList*>(data);
    MONITORINFO info{};
    // GetMonitorInfoA fails unless the size is filled in first.
    info.cbSize = sizeof info;
    if (list.Info(monitor, &info)) {
        const RECT& r = info.rcMonitor;
        // These are virtual-screen coordinates and may be negative: a monitor 1280 wide to the
        // left of the primary one begins at -1280.
        list.Monitors.push_back({{r.left, r.top, r.right, r.bottom}, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    return TRUE;
}

// GetKeyState tells the keys as of the message being handled, so releasing Shift right after a key
// press does not change that press. The high bit means held down, which makes the value negative.
TShiftState KeyShift() {
    TShiftState shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
    return shift;
}

// A mouse message carries Shift, Ctrl and the buttons in wParam but not Alt, which is asked of the
// keyboard state instead.
TShiftState MouseShift(WPARAM keys) {
    TShiftState shift = 0;
    if (keys & MK_SHIFT) shift |= ssShift;
    if (keys & MK_CONTROL) shift |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    if (keys & MK_LBUTTON) shift |= ssLeft;
    if (keys & MK_RBUTTON) shift |= ssRight;
    if (keys & MK_MBUTTON) shift |= ssMiddle;
    return shift;
}

// The window rectangle of a form's bounds: a framed window's bounds are its
// client area, the frame around it; a bare window's are its own.
RECT OuterRect(const TRect& bounds, DWORD style, DWORD exStyle) {
    RECT r{bounds.Left, bounds.Top, bounds.Right, bounds.Bottom};
    // The rectangle grows outwards: with a frame of 3 and a caption of 20 pixels, a client area
    // from 100, 100 to 300, 200 gives a window from 97, 77 to 303, 203.
    if (style & WS_CAPTION) AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return r;
}

// Client coordinates of a mouse message (signed: a captured pointer may be outside).
std::int32_t LowWordSigned(LPARAM value) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(value) & 0xFFFF); }
// For 0xFFFE0005 the high word is 0xFFFE, which reads as -2, two pixels above the client area;
// without the signed cast it would be 65534.
std::int32_t HighWordSigned(LPARAM value) {
    return static_cast<std::int16_t>((static_cast<std::uint32_t>(value) >> 16) & 0xFFFF);
}

}  // namespace

// Nothing here is locked. The window procedure runs on the thread that created the window and
// shares the queue and the map with the public methods, so those belong on the same thread.
struct Win32Backend::Impl {
    HINSTANCE Instance = GetModuleHandleA(nullptr);
    ATOM Class = 0;
    std::map<TWindowId, std::unique_ptr<Window>> Windows;
    std::deque<TEvent> Events;
    // The window that took the mouse through SetCapture, 0 for none.
    TWindowId Capture = 0;
    bool Quit = false;
    bool PeriodSet = false;
    LARGE_INTEGER Frequency{};
    LARGE_INTEGER Origin{};
    double RefreshInterval = 0;  // 0: the display did not say

    Window* Find(TWindowId id) {
        auto it = Windows.find(id);
        return it == Windows.end() ? nullptr : it->second.get();
    }

    void Enqueue(const TEvent& event) { Events.push_back(event); }

    // Serves the waiting system messages until one of them queued an event or none is left.
    void Pump() {
        MSG message;
        // Stopping at the first queued event lets the neutral loop react to it before later
        // messages are dispatched; those stay in the system's queue.
        while (Events.empty() && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT belongs to no window, so it is noted instead of dispatched. The flag stays
            // set.
            if (message.message == WM_QUIT) {
                Quit = true;
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    LRESULT Handle(Window& window, UINT msg, WPARAM wParam, LPARAM lParam) {
        TEvent event;
        event.Window = window.Id;
        switch (msg) {
            case WM_ERASEBKGND:
                return 1;  // the surface covers the whole client area
            case WM_PAINT: {
                PAINTSTRUCT paint;
                // The BeginPaint and EndPaint pair also runs when there is nothing to draw,
                // because it validates the area; otherwise the system would go on sending
                // WM_PAINT.
                HDC dc = BeginPaint(window.Handle, &paint);
                if (dc && window.Pixels.Dc()) {
                    const RECT& r = paint.rcPaint;
                    // The DIB has its origin at the client area's corner, so the same coordinates
                    // serve as source and target.
                    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, window.Pixels.Dc(), r.left, r.top,
                           SRCCOPY);
                } else if (dc) {
                    // Nothing presented yet: the form's first paint follows.
                    event.Kind = TEventKind::Expose;
                    event.Area = {paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom};
                    Enqueue(event);
                }
                EndPaint(window.Handle, &paint);
                return 0;
            }
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN: {
                const TShiftState shift = KeyShift();
                // Tab alone or with Shift only moves the focus: the form never sees it.
                if (wParam == VK_TAB && !(shift & (ssAlt | ssCtrl))) return 0;
                event.Kind = TEventKind::KeyDown;
                event.Key = static_cast<std::uint16_t>(wParam);
                event.Shift = shift;
                Enqueue(event);
                return 0;  // no menu mode for Alt or F10
            }
            // Kept from DefWindowProcA, which would enter menu mode when Alt is released.
            case WM_SYSKEYUP:
                return 0;
            // The class has CS_DBLCLKS, so the second press of a double click comes as a DBLCLK
            // message in place of a DOWN. Both count as a press, or quick clicking would lose
            // some.
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONDBLCLK:
            case WM_MBUTTONDOWN:
            case WM_MBUTTONDBLCLK:
                event.Kind = TEventKind::MouseDown;
                event.Button = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK   ? mbLeft
                               : msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK ? mbRight
                                                                                  : mbMiddle;
                event.Shift = MouseShift(wParam);
                event.X = LowWordSigned(lParam);
                event.Y = HighWordSigned(lParam);
                Enqueue(event);
                return 0;
            case WM_MOUSEMOVE:
                event.Kind = TEventKind::MouseMove;
                event.Shift = MouseShift(wParam);
                event.X = LowWordSigned(lParam);
                event.Y = HighWordSigned(lParam);
                Enqueue(event);
                return 0;
            case WM_CAPTURECHANGED:
                // ReleaseCapture zeroes Capture before it calls the system, so a release of our
                // own fails this test and queues nothing.
                if (Capture == window.Id && reinterpret_cast<HWND>(lParam) != window.Handle) {
                    Capture = 0;
                    event.Kind = TEventKind::CaptureLost;
                    Enqueue(event);
                }
                return 0;
            case WM_CLOSE:
                return 0;  // forms close through the neutral loop only
            case WM_SETTINGCHANGE:
                RefreshFormatSettings();
                break;
            case WM_DISPLAYCHANGE: {
                // Every top-level window hears it: one event for all.
                const bool waiting = std::any_of(Events.begin(), Events.end(), [](const TEvent& queued) {
                    return queued.Kind == TEventKind::DisplayChange;
                });
                if (!waiting) {
                    // A fresh event, since the one above already carries this window's id and the
                    // change concerns no single form.
                    TEvent change;
                    change.Kind = TEventKind::DisplayChange;
                    Enqueue(change);
                }
                break;
            }
            default:
                // The range ends below WM_APP, which is 0x8000. The two parameters travel on as
                // plain numbers.
                if (msg >= WM_USER && msg < 0x8000) {
                    // Posted by another process (the close request WM_USER + 2).
                    event.Kind = TEventKind::Message;
                    event.Msg = msg;
                    event.WParam = static_cast<std::uintptr_t>(wParam);
                    event.LParam = static_cast<std::intptr_t>(lParam);
                    Enqueue(event);
                    return 0;
                }
                break;
        }
        return DefWindowProcA(window.Handle, msg, wParam, lParam);
    }

    static LRESULT CALLBACK WindowProc(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
        // Takes the Window that CreateWindow passed as creation parameter. Messages that come even
        // earlier find null user data and get the default handling.
        if (msg == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            SetWindowLongPtrA(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* window = reinterpret_cast<Window*>(GetWindowLongPtrA(handle, GWLP_USERDATA));
        auto* impl = reinterpret_cast<Impl*>(GetClassLongPtrA(handle, 0));
        // Messages sent while a window is being created or destroyed meet a null Handle, and those
        // during the first creation a null impl as well, since the class bytes are set only
        // afterwards. They stay with the default handling.
        if (!window || !impl || !window->Handle) return DefWindowProcA(handle, msg, wParam, lParam);
        return impl->Handle(*window, msg, wParam, lParam);
    }
};

Win32Backend::Win32Backend() : impl_(std::make_unique<Impl>()) {
    QueryPerformanceFrequency(&impl_->Frequency);
    QueryPerformanceCounter(&impl_->Origin);
    // Sleeps and timers to the millisecond, so that frames keep their pace.
    impl_->PeriodSet = timeBeginPeriod(1) == TIMERR_NOERROR;

    if (HDC screen = GetDC(nullptr)) {
        const int rate = GetDeviceCaps(screen, VREFRESH);
        // Rates of 0 and 1 stand for the hardware's default and tell nothing, so the interval
        // stays 0 then. 60 Hz gives 1000 / 60, about 16.67 ms.
        if (rate > 1) impl_->RefreshInterval = 1000.0 / rate;
        ReleaseDC(nullptr, screen);
    }

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &Impl::WindowProc;
    // Room for the Impl pointer that CreateWindow stores; the system sets it to zero at first.
    windowClass.cbClsExtra = sizeof(LONG_PTR);
    windowClass.hInstance = impl_->Instance;
    windowClass.hIcon = LoadIconA(impl_->Instance, "MAINICON");
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    // A failure is not reported here: Class stays 0 and CreateWindow throws.
    impl_->Class = RegisterClassExA(&windowClass);
}

Win32Backend::~Win32Backend() {
    // Called while the windows and the queue still exist, so the application can use the backend
    // during the call.
    Application.BackendClosing(*this);
    // The Window objects stay in the map during this loop, because destroying a window still sends
    // it messages. After it the surfaces can go, and the class can be unregistered once its
    // windows are gone.
    for (auto& [id, window] : impl_->Windows)
        if (window->Handle) ::DestroyWindow(window->Handle);
    impl_->Windows.clear();
    if (impl_->Class) UnregisterClassA(kWindowClass, impl_->Instance);
    if (impl_->PeriodSet) timeEndPeriod(1);
}

void Win32Backend::CreateWindow(TWindowId id, const TWindowInfo& info) {
    // A second call with the same id leaves the existing window as it is.
    if (impl_->Find(id)) return;
    if (!impl_->Class) throw SystemError("Cannot register the window class");
    auto window = std::make_unique<Window>();
    window->Id = id;
    window->TakesFocus = info.TakesFocus;
    DWORD style = WS_POPUP;
    // A window that takes no focus is never activated, not by a click either.
    DWORD exStyle = info.TakesFocus ? 0 : WS_EX_NOACTIVATE;
    switch (info.BorderStyle) {
        case bsNone: style = WS_POPUP; break;
        case bsSingle:
        case bsDialog:
            // A fixed dialog frame with a caption and no caption-bar buttons;
            // the dialog controls are child windows the form's pixels must not cover.
            style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
            exStyle |= WS_EX_DLGMODALFRAME;
            break;
        case bsSizeable: style = WS_OVERLAPPEDWINDOW; break;
    }
    const RECT outer = OuterRect(info.Bounds, style, exStyle);
    // The raw pointer reaches WindowProc through lpCreateParams. The map takes the object only
    // after success; on failure the exception frees it.
    HWND handle = CreateWindowExA(exStyle, kWindowClass, "", style, outer.left, outer.top, outer.right - outer.left,
                                  outer.bottom - outer.top, nullptr, nullptr, impl_->Instance, window.get());
    if (!handle) throw SystemError("Cannot create a window");
    // The class's extra bytes lead the window procedure back to this backend.
    SetClassLongPtrA(handle, 0, reinterpret_cast<LONG_PTR>(impl_.get()));
    window->Handle = handle;
    impl_->Windows[id] = std::move(window);
}

void Win32Backend::DestroyWindow(TWindowId id) {
    Window* window = impl_->Find(id);
    if (!window) return;
    // This is the backend's own method, which clears Capture first, so no CaptureLost is queued
    // for a window on its way out.
    if (impl_->Capture == id) ReleaseCapture();
    HWND handle = window->Handle;
    window->Handle = nullptr;  // no more events for it
    if (handle) ::DestroyWindow(handle);
    // Freed after the system window, whose user data points at this object.
    impl_->Windows.erase(id);
    // Events still waiting for the window go too, so PollEvent does not hand one out for an id
    // that is gone.
    std::erase_if(impl_->Events, [id](const TEvent& event) { return event.Window == id; });
}

void Win32Backend::SetWindowBounds(TWindowId id, const TRect& bounds) {
    Window* window = impl_->Find(id);
    if (!window) return;
    const RECT outer = OuterRect(bounds, static_cast<DWORD>(GetWindowLongPtrA(window->Handle, GWL_STYLE)),
                                 static_cast<DWORD>(GetWindowLongPtrA(window->Handle, GWL_EXSTYLE)));
    SetWindowPos(window->Handle, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Backend::SetWindowVisible(TWindowId id, bool visible) {
    Window* window = impl_->Find(id);
    if (!window) return;
    // SW_SHOW would activate the window and so take the focus from another one.
    ShowWindow(window->Handle, !visible ? SW_HIDE : window->TakesFocus ? SW_SHOW : SW_SHOWNOACTIVATE);
}

TWindowSurface Win32Backend::CreateSurface(TWindowId id, std::int32_t width, std::int32_t height) {
    Window* window = impl_->Find(id);
    if (!window) return {};
    if (!window->Pixels.Resize(width, height)) throw SystemError("Cannot make the window's pixels");
    // The width doubles as the row length in pixels, since 32-bit DIB rows have no padding.
    return {window->Pixels.Bits(), width};
}

void Win32Backend::Present(TWindowId id, const TWindowPixels& pixels, const TRect* rects, std::size_t count) {
    Window* window = impl_->Find(id);
    if (!window || !pixels.Bits) return;
    // The same address and size mean that the form drew into the memory from CreateSurface, and
    // nothing needs copying.
    const bool own = pixels.Bits == window->Pixels.Bits() && pixels.Width == window->Pixels.Width() &&
                     pixels.Height == window->Pixels.Height();
    if (!own) {
        // Pixels from elsewhere (a form drawn before its window had memory): into the DIB first.
        const bool resized = window->Pixels.Width() != pixels.Width || window->Pixels.Height() != pixels.Height;
        if (!window->Pixels.Resize(pixels.Width, pixels.Height)) throw SystemError("Cannot make the window's pixels");
        std::uint32_t* bits = window->Pixels.Bits();
        const TRect all{0, 0, pixels.Width, pixels.Height};
        // A resized DIB has lost its old picture, so everything is copied in a single pass and the
        // given rectangles are ignored.
        for (std::size_t i = 0; i < (resized ? 1 : count); ++i) {
            const TRect& r = resized ? all : rects[i];
            // Clipped to the picture: columns -5 to 20 of a picture 16 wide copy 0 to 15. A
            // rectangle wholly outside ends with its edges crossed and copies nothing.
            const std::int32_t left = std::max(r.Left, 0), top = std::max(r.Top, 0);
            const std::int32_t right = std::min(r.Right, pixels.Width), bottom = std::min(r.Bottom, pixels.Height);
            for (std::int32_t y = top; y < bottom && left < right; ++y)
                std::copy_n(pixels.Bits + static_cast<std::ptrdiff_t>(y) * pixels.Stride + left, right - left,
                            bits + static_cast<std::ptrdiff_t>(y) * pixels.Width + left);
        }
        if (resized) {
            InvalidateRect(window->Handle, nullptr, FALSE);
            return;
        }
    }
    // The form drew into the DIB itself: WM_PAINT's BitBlt is the one copy.
    for (std::size_t i = 0; i < count; ++i) {
        const RECT area{rects[i].Left, rects[i].Top, rects[i].Right, rects[i].Bottom};
        InvalidateRect(window->Handle, &area, FALSE);
    }
}

bool Win32Backend::PollEvent(TEvent& event) {
    // With an event already waiting this dispatches nothing, and the oldest event comes out.
    impl_->Pump();
    if (impl_->Events.empty()) return false;
    event = impl_->Events.front();
    impl_->Events.pop_front();
    return true;
}

void Win32Backend::WaitUntil(TMilliseconds deadline) {
    for (;;) {
        impl_->Pump();
        if (!impl_->Events.empty()) return;
        const TMilliseconds now = Now();
        if (now >= deadline) return;
        const TMilliseconds left = deadline - now;
        // A finite wait is capped at 0x7FFFFFFF ms, about 24.8 days, so that it cannot wrap or
        // equal INFINITE; the loop then waits for the rest.
        const DWORD timeout = deadline == kNoDeadline ? INFINITE
                                                      : static_cast<DWORD>(std::min<TMilliseconds>(left, 0x7FFFFFFF));
        // MWMO_INPUTAVAILABLE also returns for input that is already in the queue but was seen by
        // an earlier peek; without it the wait could sleep on such a message.
        const DWORD woke = MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_TIMEOUT) {
            // The wait may end a little early on a coarse clock: wait out the rest.
            if (Now() >= deadline) return;
        } else if (woke == WAIT_FAILED) {
            // Returns before the deadline rather than spin on a wait that fails.
            return;
        }
        // A message arrived (perhaps one that gives no event, such as WM_PAINT): served at the top.
    }
}

TMilliseconds Win32Backend::Now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    const std::int64_t ticks = counter.QuadPart - impl_->Origin.QuadPart;
    const std::int64_t frequency = impl_->Frequency.QuadPart > 0 ? impl_->Frequency.QuadPart : 1000;
    // Whole seconds and the remainder are scaled apart, so that ticks * 1000 cannot overflow after
    // a long run. At 10000000 ticks a second, 25000000 ticks give 2 * 1000 + 5000000 * 1000 /
    // 10000000 = 2500 ms.
    return static_cast<TMilliseconds>(ticks / frequency * 1000 + ticks % frequency * 1000 / frequency);
}

double Win32Backend::RefreshInterval() { return impl_->RefreshInterval; }

std::uintptr_t Win32Backend::NativeHandle(TWindowId id) {
    Window* window = impl_->Find(id);
    return window ? reinterpret_cast<std::uintptr_t>(window->Handle) : 0;
}

std::vector<TMonitor> Win32Backend::Monitors() {
    MonitorList list;
    list.Info = User32Entry<GetMonitorInfoFn>("GetMonitorInfoA");
    const auto enumerate = User32Entry<EnumDisplayMonitorsFn>("EnumDisplayMonitors");
    if (enumerate && list.Info) enumerate(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&list));
    // Also false when monitors were listed but none is marked primary. One is then put in front,
    // so the result is not empty and has a primary monitor.
    const bool primary = std::any_of(list.Monitors.begin(), list.Monitors.end(),
                                     [](const TMonitor& monitor) { return monitor.Primary; });
    if (!primary) {
        // One display of the screen's size at 0, 0, where the system tells no monitors.
        const TScreenSize size = ScreenSize();
        list.Monitors.insert(list.Monitors.begin(), TMonitor{{0, 0, size.Width, size.Height}, true});
    }
    return list.Monitors;
}

TScreenSize Win32Backend::ScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// The system keeps a counter, not a flag: a call moves it by one and returns the new count, and
// the pointer shows while that is 0 or more. Hiding and showing must therefore balance.
int Win32Backend::ShowCursor(bool show) { return ::ShowCursor(show ? TRUE : FALSE); }

void Win32Backend::SetCapture(TWindowId id) {
    Window* window = impl_->Find(id);
    if (!window) return;
    // Set before the system call, which tells the former holder at once; a window of ours that
    // held the mouse is no longer named here then and queues no CaptureLost.
    impl_->Capture = id;
    ::SetCapture(window->Handle);
}

void Win32Backend::ReleaseCapture() {
    impl_->Capture = 0;  // our own release is no loss
    ::ReleaseCapture();
}

void Win32Backend::SetTopmost(TWindowId id) {
    if (Window* window = impl_->Find(id))
        SetWindowPos(window->Handle, HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | (window->TakesFocus ? 0 : SWP_NOACTIVATE));
}

void Win32Backend::SetScreenSaverRunning(bool running) {
    UINT previous = 0;  // written by the call, not read
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &previous, 0);
}

bool Win32Backend::QuitReceived() const { return impl_->Quit; }

// Only appends, so it does not wake a sleeping WaitUntil by itself. Called while Pump dispatches a
// message, it makes Pump stop after that message.
void Win32Backend::Enqueue(const TEvent& event) { impl_->Enqueue(event); }

}  // namespace vantorel::win32
