// Keeps a few windows of this client above every other window of the X
// screen for as long as they are wanted: it watches the root window's
// children (SubstructureNotify) and, when another window is mapped, raised or
// circulated above them, or one of them is lowered, circulated down or
// unmapped by another client, maps them again and raises them, in their
// order, over everything else. With or without a window manager.
//
// The windows come from a source that is asked at each event, so that they
// may change (a saver window, covers of other monitors, a box of ours shown
// over them) without telling the guard. A window that is a child of the root
// (an override-redirect one, as the saver's) is mapped again and restacked
// directly. One inside a window manager's frame (a box of ours under a window
// manager) is the manager's to place: it is asked to be raised, and the
// others go right below its frame, so that the box stays in sight.
#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <map>
#include <vector>

namespace vantorel::x11 {

class StackGuard {
public:
    // The windows to keep mapped and on top, the lowest first.
    using WindowSource = std::function<std::vector<xcb_window_t>()>;

    // Does not own the connection; it must outlive the guard. Selects
    // SubstructureNotify on `root` besides what this client selects there.
    StackGuard(xcb_connection_t* connection, xcb_window_t root, WindowSource windows);
    // Takes SubstructureNotify off the root again when the guard added it.
    ~StackGuard();
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

    // Looks at one event of the connection and acts on it. True when the
    // event reached this client only through the guard's own selection on the
    // root, so that no one else of this client needs to see it.
    bool Handle(const xcb_generic_event_t* event);
    // Compares the root's stacking order with the wanted windows and raises
    // them when another window is above the lowest of them.
    void Enforce();

private:
    // The window's ancestor that is a child of the root (itself for one);
    // XCB_WINDOW_NONE when it is gone.
    xcb_window_t TopLevel(xcb_window_t window);
    bool Wanted(xcb_window_t window, const std::vector<xcb_window_t>& wanted);

    xcb_connection_t* connection_;
    xcb_window_t root_;
    WindowSource windows_;
    bool addedMask_ = false;  // SubstructureNotify was not selected on the root before
    std::map<xcb_window_t, xcb_window_t> topLevels_;  // window -> its root child, until a reparent
};

}  // namespace vantorel::x11
