// Keeping windows on top through the structure events of the root's children.
#include "platform/x11/StackGuard.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

namespace vantorel::x11 {

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The reply of a request; an error (the window gone by now) is dropped here
// rather than left to the connection's error handler, which would report it.
template <class T, class Cookie>
Reply<T> Ask(xcb_connection_t* connection, Cookie cookie,
             T* (*reply)(xcb_connection_t*, Cookie, xcb_generic_error_t**)) {
    xcb_generic_error_t* error = nullptr;
    Reply<T> result(reply(connection, cookie, &error), &std::free);
    std::free(error);
    return result;
}

// A request that may fail when its window is gone by now; its error is dropped.
void Quietly(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
    xcb_discard_reply(connection, cookie.sequence);
}

// The first fields that every structure event of a window's child shares.
struct ChildEventHead {
    std::uint8_t responseType;
    std::uint8_t pad;
    std::uint16_t sequence;
    xcb_window_t event;   // the window whose children are watched (the parent for CreateNotify)
    xcb_window_t window;  // the child
};

bool IsChildStructureEvent(std::uint8_t type) {
    switch (type) {
        case XCB_CREATE_NOTIFY:
        case XCB_DESTROY_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
        case XCB_GRAVITY_NOTIFY:
        case XCB_CIRCULATE_NOTIFY: return true;
        default: return false;
    }
}

bool Contains(const std::vector<xcb_window_t>& windows, xcb_window_t window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

}  // namespace

StackGuard::StackGuard(xcb_connection_t* connection, xcb_window_t root, WindowSource windows)
    : connection_(connection), root_(root), windows_(std::move(windows)) {
    if (!connection_ || xcb_connection_has_error(connection_)) return;
    const auto attributes =
        Ask(connection_, xcb_get_window_attributes(connection_, root_), xcb_get_window_attributes_reply);
    const std::uint32_t mask = attributes ? attributes->your_event_mask : 0;
    if (!(mask & XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY)) {
        const std::uint32_t value = mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &value);
        addedMask_ = true;
    }
    xcb_flush(connection_);
}

StackGuard::~StackGuard() {
    if (!addedMask_ || xcb_connection_has_error(connection_)) return;
    const auto attributes =
        Ask(connection_, xcb_get_window_attributes(connection_, root_), xcb_get_window_attributes_reply);
    if (!attributes) return;
    const std::uint32_t value = attributes->your_event_mask & ~std::uint32_t{XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &value);
    xcb_flush(connection_);
}

bool StackGuard::Handle(const xcb_generic_event_t* event) {
    if (!event) return false;
    const std::uint8_t type = event->response_type & 0x7F;  // the high bit marks a sent event
    if (!IsChildStructureEvent(type)) return false;
    const auto* head = reinterpret_cast<const ChildEventHead*>(event);
    if (head->event != root_ || head->window == root_) return false;
    switch (type) {
        case XCB_UNMAP_NOTIFY: {
            // Another client took one of ours off the screen (our own hiding
            // leaves the window out of the wanted ones first): back it comes;
            // its MapNotify then restacks.
            const std::vector<xcb_window_t> wanted = windows_();
            if (Contains(wanted, head->window)) {
                Quietly(connection_, xcb_map_window_checked(connection_, head->window));
                xcb_flush(connection_);
            }
            break;
        }
        // A new window starts at the top of the stack, unmapped: put below
        // ours now, it cannot come between them and a window raised later.
        case XCB_CREATE_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_CIRCULATE_NOTIFY: Enforce(); break;
        case XCB_REPARENT_NOTIFY:
            topLevels_.clear();
            Enforce();
            break;
        case XCB_DESTROY_NOTIFY: topLevels_.clear(); break;
        case XCB_CONFIGURE_NOTIFY: {
            // One of ours moved in the stack, or another window now lies
            // directly above one of ours: only then can the order be wrong.
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            const std::vector<xcb_window_t> wanted = windows_();
            if (Wanted(configure->window, wanted) ||
                (configure->above_sibling != XCB_WINDOW_NONE && Wanted(configure->above_sibling, wanted)))
                Enforce();
            break;
        }
        default: break;
    }
    return addedMask_;
}

void StackGuard::Enforce() {
    if (xcb_connection_has_error(connection_)) return;
    const std::vector<xcb_window_t> wanted = windows_();
    if (wanted.empty()) return;
    const auto tree = Ask(connection_, xcb_query_tree(connection_, root_), xcb_query_tree_reply);
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    auto place = [&](xcb_window_t window) {
        const xcb_window_t* at = std::find(children, children + count, window);
        return at == children + count ? -1 : static_cast<int>(at - children);
    };

    // The root children that are ours: the wanted windows or their frames. A
    // framed window (a box of ours under a window manager) is the manager's
    // to place; the ceiling is the lowest frame, and ours go right below it.
    std::vector<xcb_window_t> ours;
    int ceiling = count;
    for (const xcb_window_t window : wanted) {
        const xcb_window_t top = TopLevel(window);
        if (top == XCB_WINDOW_NONE) continue;
        ours.push_back(top);
        if (top != window && place(top) >= 0) ceiling = std::min(ceiling, place(top));
    }
    int lowest = INT_MAX;  // the lowest place of a wanted child of the root
    int previous = -1;
    bool inOrder = true;
    for (const xcb_window_t window : wanted) {
        const int at = Contains(ours, window) ? place(window) : -1;
        if (at < 0) continue;
        if (at < previous || at > ceiling) inOrder = false;
        previous = at;
        lowest = std::min(lowest, at);
    }
    if (lowest == INT_MAX) return;
    bool covered = false;
    for (int i = lowest + 1; i < ceiling && !covered; ++i) covered = !Contains(ours, children[i]);
    if (inOrder && !covered) return;

    // Each to the top in turn (or right below the ceiling), the lowest first;
    // a framed one is asked to be raised, through its window manager.
    for (const xcb_window_t window : wanted) {
        if (ceiling < count && Contains(ours, window)) {
            const std::uint32_t values[] = {children[ceiling], XCB_STACK_MODE_BELOW};
            Quietly(connection_,
                    xcb_configure_window_checked(connection_, window,
                                                 XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values));
        } else {
            const std::uint32_t mode = XCB_STACK_MODE_ABOVE;
            Quietly(connection_,
                    xcb_configure_window_checked(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, &mode));
        }
    }
    xcb_flush(connection_);
}

xcb_window_t StackGuard::TopLevel(xcb_window_t window) {
    if (const auto known = topLevels_.find(window); known != topLevels_.end()) return known->second;
    xcb_window_t current = window;
    for (int depth = 0; depth < 32; ++depth) {
        const auto tree = Ask(connection_, xcb_query_tree(connection_, current), xcb_query_tree_reply);
        if (!tree || current == root_) return XCB_WINDOW_NONE;
        if (tree->parent == root_) {
            topLevels_[window] = current;
            return current;
        }
        current = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

bool StackGuard::Wanted(xcb_window_t window, const std::vector<xcb_window_t>& wanted) {
    return std::any_of(wanted.begin(), wanted.end(),
                       [&](xcb_window_t one) { return one == window || TopLevel(one) == window; });
}

}  // namespace vantorel::x11
