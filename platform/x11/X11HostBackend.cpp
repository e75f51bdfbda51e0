// The forms drawn into a foreign X window.
#include "platform/x11/X11HostBackend.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/Application.h"

namespace vantorel::x11 {

X11HostBackend::TReducedView::TReducedView(TScreenSize screen, std::int32_t width, std::int32_t height,
                                           std::int32_t left, std::int32_t top)
    : Screen(screen),
      Down(screen.Width, screen.Height, width, height),
      Left(left),
      Top(top),
      ScreenBits(static_cast<std::size_t>(screen.Width) * static_cast<std::size_t>(screen.Height)),
      Shown(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

// Starts in one of three states: ended, when the host cannot be watched or measured; direct, with
// the screen as large as the window; or reduced, with the forms laid out on the given screen and
// shown scaled down. Events are selected before the size is asked for.
X11HostBackend::X11HostBackend(HostWindow& host, int wakeFd, TScreenSize screen) : host_(host), wakeFd_(wakeFd) {
    const auto geometry = host_.Watch() ? host_.QueryGeometry() : std::nullopt;
    if (!geometry) {
        ended_ = true;
        return;
    }
    window_ = {geometry->Width, geometry->Height};
    screen_ = window_;
    const bool small = window_.Width < kSmallWindow.Width || window_.Height < kSmallWindow.Height;
    const bool inside = screen.Width >= window_.Width && screen.Height >= window_.Height;
    const bool smaller = screen.Width > window_.Width || screen.Height > window_.Height;
    // Reduction needs a window below the small size in at least one direction, and a screen that
    // is nowhere smaller than the window and larger in at least one direction. Otherwise the forms
    // are drawn at full size.
    if (!small || !inside || !smaller || window_.Width <= 0 || window_.Height <= 0) return;
    // The screen's aspect, as large as the window allows, rounded to the nearest pixel.
    const auto scaled = [](std::int32_t length, std::int32_t to, std::int32_t from) {
        // The product is taken in 64 bits, and half the divisor is added to round. A 1920x1080
        // screen fitted to a width of 152 gets the height (1080 * 152 + 960) / 1920 = 86. At least
        // 1 is returned, so a very long screen still has a row or column.
        return std::max<std::int32_t>(
            1, static_cast<std::int32_t>((std::int64_t{length} * to + from / 2) / from));
    };
    std::int32_t width = window_.Width;
    std::int32_t height = scaled(screen.Height, window_.Width, screen.Width);
    // Too high at full width, so the height decides instead. A 1920x1080 screen in a 200x100
    // window would need 113 rows; it becomes 178x100.
    if (height > window_.Height) {
        height = window_.Height;
        width = std::min(window_.Width, scaled(screen.Width, window_.Height, screen.Height));
    }
    // Centred in the window: 178x100 in 200x100 starts at (11, 0). An odd remainder leaves the
    // extra pixel to the right or the bottom.
    reduced_.emplace(screen, width, height, (window_.Width - width) / 2, (window_.Height - height) / 2);
    screen_ = screen;
}

X11HostBackend::~X11HostBackend() { Application.BackendClosing(*this); }

void X11HostBackend::CreateWindow(TWindowId window, const TWindowInfo& info) {
    // A new form is hidden and has no shared memory; until it is made visible, Present draws
    // nothing of it and exposures pass it by.
    windows_[window] = TFormWindow{info.Bounds, false, nullptr};
}

TWindowSurface X11HostBackend::CreateSurface(TWindowId window, std::int32_t width, std::int32_t height) {
    auto found = windows_.find(window);
    if (found == windows_.end()) return {};
    // The old segment goes first, so that each early return below leaves the form without one and
    // Present then uses the pixels' own memory.
    found->second.Shared.reset();
    // A reduced view composes the forms into a copy of its own: nothing to share.
    if (ended_ || reduced_ || !host_.Presenter().TakesSharedMemory()) return {};
    found->second.Shared = XcbSharedMemory::Make(host_.Connection(), width, height);
    if (!found->second.Shared) return {};
    return {found->second.Shared->Bits(), width};
}

void X11HostBackend::DestroyWindow(TWindowId window) { windows_.erase(window); }

void X11HostBackend::SetWindowBounds(TWindowId window, const TRect& bounds) {
    if (auto found = windows_.find(window); found != windows_.end()) found->second.Bounds = bounds;
}

void X11HostBackend::SetWindowVisible(TWindowId window, bool visible) {
    if (auto found = windows_.find(window); found != windows_.end()) found->second.Visible = visible;
}

// The rectangles are in the form's coordinates; the form's bounds move them to their place in the
// host.
void X11HostBackend::Present(TWindowId window, const TWindowPixels& pixels, const TRect* rects, std::size_t count) {
    auto found = windows_.find(window);
    if (ended_ || found == windows_.end() || !found->second.Visible) return;
    if (reduced_) {
        PresentReduced(found->second, pixels, rects, count);
        host_.Flush();
        return;
    }
    const TRect& bounds = found->second.Bounds;
    const TXcbPixels from{pixels.Bits, pixels.Stride, pixels.Width, pixels.Height};
    for (std::size_t i = 0; i < count; ++i)
        host_.Presenter().Put(from, found->second.Shared.get(), rects[i], bounds.Left, bounds.Top);
    // From shared memory the server copies while the loop goes on; the
    // forms' next drawing waits for that copy (BeforeDraw).
    if (found->second.Shared) {
        host_.Presenter().Flush();
    } else {
        host_.Flush();
    }
}

// Call it before the form's pixels are changed: it waits until the server has taken the last
// presented ones from shared memory. A form without shared memory has nothing to wait for.
void X11HostBackend::BeforeDraw(TWindowId window, const std::uint32_t*) {
    if (auto found = windows_.find(window); found != windows_.end() && found->second.Shared)
        host_.Presenter().AwaitTaken(found->second.Shared.get());
}

void X11HostBackend::PresentReduced(const TFormWindow& form, const TWindowPixels& pixels, const TRect* rects,
                                    std::size_t count) {
    TReducedView& view = *reduced_;
    if (!barsPainted_) PaintBars();
    const TRect& bounds = form.Bounds;
    for (std::size_t i = 0; i < count; ++i) {
        // The changed pixels into the screen's copy, then their part of the reduced screen.
        const TRect r{std::max({rects[i].Left, 0, -bounds.Left}), std::max({rects[i].Top, 0, -bounds.Top}),
                      std::min({rects[i].Right, pixels.Width, view.Screen.Width - bounds.Left}),
                      std::min({rects[i].Bottom, pixels.Height, view.Screen.Height - bounds.Top})};
        // The rectangle is cut to the form's pixels and to the screen, still in form coordinates,
        // which keeps the copy below inside both buffers. With bounds.Left at -10 it starts at 10
        // or later, which is column 0 of the screen; a form wholly off the screen yields nothing.
        if (r.IsEmpty()) continue;
        for (std::int32_t y = r.Top; y < r.Bottom; ++y)
            std::memcpy(&view.ScreenBits[static_cast<std::size_t>(y + bounds.Top) * view.Screen.Width + bounds.Left +
                                         r.Left],
                        pixels.Bits + static_cast<std::ptrdiff_t>(y) * pixels.Stride + r.Left,
                        static_cast<std::size_t>(r.Width()) * sizeof(std::uint32_t));
        const TRect target = view.Down.TargetOf(
            TRect{r.Left + bounds.Left, r.Top + bounds.Top, r.Right + bounds.Left, r.Bottom + bounds.Top});
        if (target.IsEmpty()) continue;
        const std::int32_t stride = view.Down.TargetWidth();
        // The reduction reads the full-size screen copy, not the form, so what earlier calls left
        // around the changed part is at hand too.
        view.Down.Reduce(view.ScreenBits.data(), view.Screen.Width, target, view.Shown.data(), stride);
        host_.Put(view.Shown.data() + static_cast<std::ptrdiff_t>(target.Top) * stride + target.Left, stride,
                  view.Left + target.Left, view.Top + target.Top, target.Width(), target.Height());
    }
}

// Paints the parts of the window beside the reduced screen. The upper and lower bars take the full
// width, the side bars only the rows between them. For 178x100 at (11, 0) in a 200x100 window, the
// side bars are columns 0 to 10 and 189 to 199.
void X11HostBackend::PaintBars() {
    const TReducedView& view = *reduced_;
    const std::vector<std::uint32_t> black(static_cast<std::size_t>(window_.Width), 0);
    const std::int32_t right = view.Left + view.Down.TargetWidth(), bottom = view.Top + view.Down.TargetHeight();
    // One black row, read again for every row of a bar (stride 0).
    host_.Put(black.data(), 0, 0, 0, window_.Width, view.Top);
    host_.Put(black.data(), 0, 0, bottom, window_.Width, window_.Height - bottom);
    host_.Put(black.data(), 0, 0, view.Top, view.Left, bottom - view.Top);
    host_.Put(black.data(), 0, right, view.Top, window_.Width - right, bottom - view.Top);
    barsPainted_ = true;
}

void X11HostBackend::Absorb(const THostEvents& events) {
    // Ending is final: nothing here clears the flag, and from then on nothing is drawn, polled
    // from the host or waited for.
    if (events.Destroyed || events.Woken) ended_ = true;
    // No form draws the bars, so they are painted again here rather than through an event.
    if (reduced_ && !events.Exposures.empty()) PaintBars();
    // An exposed part of the host goes to every shown form that covers it
    // (in a small window: the part of the screen shown there).
    for (TRect area : events.Exposures) {
        if (reduced_) {
            // From window to screen coordinates: the view's offset is taken off first, then the
            // reduction is undone.
            area = reduced_->Down.SourceOf(TRect{area.Left - reduced_->Left, area.Top - reduced_->Top,
                                                 area.Right - reduced_->Left, area.Bottom - reduced_->Top});
            if (area.IsEmpty()) continue;
        }
        for (const auto& [id, form] : windows_) {
            if (!form.Visible) continue;
            TEvent event;
            event.Kind = TEventKind::Expose;
            event.Window = id;
            // Given in the form's own coordinates and not cut to its size: columns 0 to 30 of the
            // screen become -50 to -20 for a form at Left 50.
            event.Area = TRect{area.Left - form.Bounds.Left, area.Top - form.Bounds.Top,
                               area.Right - form.Bounds.Left, area.Bottom - form.Bounds.Top};
            pending_.push_back(event);
        }
    }
}

bool X11HostBackend::PollEvent(TEvent& event) {
    // The host is asked only when the queue is empty. Events queued before the end are still
    // handed out after it.
    if (pending_.empty() && !ended_) {
        THostEvents events;
        host_.Drain(events);
        Absorb(events);
    }
    if (pending_.empty()) return false;
    event = pending_.front();
    pending_.pop_front();
    return true;
}

void X11HostBackend::WaitUntil(TMilliseconds deadline) {
    // Queued events must be polled first, so there is no wait while some remain.
    if (ended_ || !pending_.empty()) return;
    int timeout = -1;
    if (deadline != kNoDeadline) {
        const TMilliseconds left = deadline - Now();
        if (left <= 0) return;
        // A longer time is cut to what the int holds; the wait may then end before the deadline,
        // and the caller has to look at the clock again.
        timeout = static_cast<int>(std::min<TMilliseconds>(left, INT_MAX));
    }
    THostEvents events;
    host_.Wait(timeout, events, wakeFd_);
    Absorb(events);
}

// Milliseconds since start_ on the steady clock, which changes of the system time do not move.
// Deadlines for WaitUntil must be on this same scale.
TMilliseconds X11HostBackend::Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
}

}  // namespace vantorel::x11
