// The Qt backend's topmost windows on X: the windows made topmost stay mapped
// and above every other client's window while they are shown, and a modal
// box of ours (an error box, say) stays above them. A thin layer over
// platform/x11/StackGuard that names the windows by form and asks Qt which of
// them are shown and which boxes are open.
#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/Backend.h"

class QWidget;

namespace vantorel::x11 {
class StackGuard;
}

namespace vantorel::qt {

class QtStacking {
public:
    // `widget` gives the window widget of a form (nullptr when it has none).
    // Does not own the connection; it must outlive this object.
    QtStacking(xcb_connection_t* connection, std::function<QWidget*(TWindowId)> widget);
    ~QtStacking();
    QtStacking(const QtStacking&) = delete;
    QtStacking& operator=(const QtStacking&) = delete;

    // Keeps the form's window on top while it is shown; the window kept (or
    // kept again) last lies above the others (a saver window and its covers).
    void Keep(TWindowId window);
    void Forget(TWindowId window);  // before the window goes
    // One event of the connection, from the backend's native event filter:
    // true when it is the guard's alone and Qt need not see it.
    bool Handle(const xcb_generic_event_t* event);

private:
    std::vector<xcb_window_t> Windows() const;

    xcb_connection_t* connection_;
    std::function<QWidget*(TWindowId)> widget_;
    std::vector<TWindowId> kept_;  // the lowest first
    std::unique_ptr<x11::StackGuard> guard_;  // made with the first kept window
};

}  // namespace vantorel::qt
