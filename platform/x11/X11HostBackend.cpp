// The forms drawn into a foreign X window.
#include "platform/x11/X11HostBackend.h"

#include <algorithm>
#include <climits>

namespace vantorel::x11 {

X11HostBackend::X11HostBackend(HostWindow& host, int wakeFd) : host_(host), wakeFd_(wakeFd) {
    const auto geometry = host_.Watch() ? host_.QueryGeometry() : std::nullopt;
    if (!geometry) {
        ended_ = true;
        return;
    }
    screen_ = {geometry->Width, geometry->Height};
}

void X11HostBackend::CreateWindow(TWindowId window, const TWindowInfo& info) {
    windows_[window] = TFormWindow{info.Bounds, false};
}

void X11HostBackend::DestroyWindow(TWindowId window) { windows_.erase(window); }

void X11HostBackend::SetWindowBounds(TWindowId window, const TRect& bounds) {
    if (auto found = windows_.find(window); found != windows_.end()) found->second.Bounds = bounds;
}

void X11HostBackend::SetWindowVisible(TWindowId window, bool visible) {
    if (auto found = windows_.find(window); found != windows_.end()) found->second.Visible = visible;
}

void X11HostBackend::Present(TWindowId window, const TWindowPixels& pixels, const TRect* rects, std::size_t count) {
    auto found = windows_.find(window);
    if (ended_ || found == windows_.end() || !found->second.Visible) return;
    const TRect& bounds = found->second.Bounds;
    for (std::size_t i = 0; i < count; ++i) {
        const TRect r{std::max(rects[i].Left, 0), std::max(rects[i].Top, 0), std::min(rects[i].Right, pixels.Width),
                      std::min(rects[i].Bottom, pixels.Height)};
        if (r.IsEmpty()) continue;
        host_.Put(pixels.Bits + static_cast<std::ptrdiff_t>(r.Top) * pixels.Stride + r.Left, pixels.Stride,
                  bounds.Left + r.Left, bounds.Top + r.Top, r.Width(), r.Height());
    }
    host_.Flush();
}

void X11HostBackend::Absorb(const THostEvents& events) {
    if (events.Destroyed || events.Woken) ended_ = true;
    // An exposed part of the host goes to every shown form that covers it.
    for (const TRect& area : events.Exposures) {
        for (const auto& [id, form] : windows_) {
            if (!form.Visible) continue;
            TEvent event;
            event.Kind = TEventKind::Expose;
            event.Window = id;
            event.Area = TRect{area.Left - form.Bounds.Left, area.Top - form.Bounds.Top,
                               area.Right - form.Bounds.Left, area.Bottom - form.Bounds.Top};
            pending_.push_back(event);
        }
    }
}

bool X11HostBackend::PollEvent(TEvent& event) {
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
    if (ended_ || !pending_.empty()) return;
    int timeout = -1;
    if (deadline != kNoDeadline) {
        const TMilliseconds left = deadline - Now();
        if (left <= 0) return;
        timeout = static_cast<int>(std::min<TMilliseconds>(left, INT_MAX));
    }
    THostEvents events;
    host_.Wait(timeout, events, wakeFd_);
    Absorb(events);
}

TMilliseconds X11HostBackend::Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
}

}  // namespace vantorel::x11
