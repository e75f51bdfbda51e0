// Lazy creation of the Qt application object, after checking that a display
// can be reached (Qt ends the process when it cannot connect).
#include "platform/qt/QtSession.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <cstdlib>
#include <utility>

namespace vantorel::qt {

QtSession::QtSession(std::string programName) : programName_(std::move(programName)) {
    argv_[0] = programName_.data();
}

QtSession::~QtSession() = default;

bool QtSession::Available() const {
    if (app_) return true;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::string(platform).rfind("xcb", 0) != 0) return true;
    if (!platform && std::getenv("WAYLAND_DISPLAY")) return true;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

QApplication& QtSession::App() {
    if (!app_) app_ = std::make_unique<QApplication>(argc_, argv_);
    return *app_;
}

}  // namespace vantorel::qt
