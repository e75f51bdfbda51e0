// Which of the Qt backend's windows the stack guard keeps on top.
#include "platform/qt/QtStacking.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/x11/StackGuard.h"

namespace vantorel::qt {

QtStacking::QtStacking(xcb_connection_t* connection, std::function<QWidget*(TWindowId)> widget)
    : connection_(connection), widget_(std::move(widget)) {}

QtStacking::~QtStacking() = default;

void QtStacking::Keep(TWindowId window) {
    QWidget* widget = widget_(window);
    if (!widget) return;
    // Kept again: above the others from now on (the saver window over a new cover).
    std::erase(kept_, window);
    kept_.push_back(window);
    if (!guard_) {
        // The root of the window's own screen.
        const auto native = static_cast<xcb_window_t>(widget->winId());
        xcb_generic_error_t* error = nullptr;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, native), &error);
        std::free(error);
        if (!tree) return;
        const xcb_window_t root = tree->root;
        std::free(tree);
        guard_ = std::make_unique<x11::StackGuard>(connection_, root, [this] { return Windows(); });
    }
    guard_->Enforce();
}

void QtStacking::Forget(TWindowId window) { std::erase(kept_, window); }

bool QtStacking::Handle(const xcb_generic_event_t* event) { return guard_ && guard_->Handle(event); }

std::vector<xcb_window_t> QtStacking::Windows() const {
    std::vector<xcb_window_t> windows;
    std::vector<const QWidget*> keptWidgets;
    for (const TWindowId id : kept_) {
        const QWidget* widget = widget_(id);
        if (!widget || !widget->isVisible() || !widget->internalWinId()) continue;
        windows.push_back(static_cast<xcb_window_t>(widget->internalWinId()));
        keptWidgets.push_back(widget);
    }
    if (windows.empty()) return windows;
    // A modal box of ours shown over them stays above them.
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || !top->isModal() || !top->internalWinId()) continue;
        if (std::find(keptWidgets.begin(), keptWidgets.end(), top) != keptWidgets.end()) continue;
        windows.push_back(static_cast<xcb_window_t>(top->internalWinId()));
    }
    return windows;
}

}  // namespace vantorel::qt
