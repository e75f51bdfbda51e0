// Lazy creation of the Qt application object; on X its own connection tells
// whether the display can be reached (Qt alone would end the process).
#include "platform/qt/QtSession.h"

#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <cstdlib>
#include <utility>

namespace vantorel::qt {

QtSession::QtSession(std::string programName) : programName_(std::move(programName)) {
    argv_[0] = programName_.data();
}

QtSession::~QtSession() = default;

namespace {

constexpr const char* kStandIn = "minimal";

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

bool QtSession::Available() {
    if (app_) return available_;
    const std::string platform = PlatformHere();
    if (platform.empty()) return false;
    if (platform.rfind("xcb", 0) != 0) return true;
    // Qt tries the list in turn; its minimal platform stands in when X cannot be reached.
    Make(platform, platform + ";" + kStandIn);
    available_ = QGuiApplication::platformName() != QLatin1String(kStandIn);
    return available_;
}

QApplication& QtSession::App() {
    if (!app_) {
        const std::string platform = PlatformHere();
        Make(platform, platform);
        available_ = true;
    }
    return *app_;
}

void QtSession::Make(const std::string& platform, const std::string& tried) {
    // Qt's own choice would take Wayland over a DISPLAY that XWayland serves.
    if (!tried.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(tried));
    app_ = std::make_unique<QApplication>(argc_, argv_);
    // Programs started from here see the platform chosen, not the list tried.
    if (!platform.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform));
}

}  // namespace vantorel::qt
