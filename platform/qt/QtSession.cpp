// Lazy creation of the Qt application object, after checking that a display
// can be reached (Qt ends the process when it cannot connect).
#include "platform/qt/QtSession.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QByteArray>
#include <cstdlib>
#include <utility>

namespace vantorel::qt {

QtSession::QtSession(std::string programName) : programName_(std::move(programName)) {
    argv_[0] = programName_.data();
}

QtSession::~QtSession() = default;

namespace {

bool Set(const char* value) { return value && *value; }

std::string PlatformHere() {
    return ChooseQtPlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
}

}  // namespace

std::string ChooseQtPlatform(const char* qpa, const char* display, const char* wayland) {
    if (Set(qpa)) return qpa;
    if (Set(display)) return "xcb";
    if (Set(wayland)) return "wayland";
    return {};
}

bool QtSession::Available() const {
    if (app_) return true;
    const std::string platform = PlatformHere();
    if (platform.empty()) return false;
    if (platform.rfind("xcb", 0) != 0) return true;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

QApplication& QtSession::App() {
    if (!app_) {
        // Qt's own choice would take Wayland over a DISPLAY that XWayland serves.
        const std::string platform = PlatformHere();
        if (!platform.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform));
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    return *app_;
}

}  // namespace vantorel::qt
