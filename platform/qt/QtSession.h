// The Qt application object of the process, made when first needed. On X
// the display is reached once, by Qt's own connection: Qt is asked for X and
// then for its minimal platform, so a display that cannot be reached leaves
// an application without windows (Available() false) instead of Qt ending
// the process. Without any display no Qt object is made.
// Qt is given only the program's name: the program reads its own arguments,
// so words such as "-display" or "-platform" on its command line are never
// options of Qt's.
#pragma once

#include <memory>
#include <string>

class QApplication;

namespace vantorel::qt {

// The Qt platform of the process: `qpa` (QT_QPA_PLATFORM) when set; else X
// (xcb) whenever `display` (DISPLAY) is set, also on a Wayland session,
// where XWayland serves it; else Wayland when `wayland` (WAYLAND_DISPLAY) is
// set; else none (empty).
std::string ChooseQtPlatform(const char* qpa, const char* display, const char* wayland);

class QtSession {
public:
    explicit QtSession(std::string programName);
    ~QtSession();
    QtSession(const QtSession&) = delete;
    QtSession& operator=(const QtSession&) = delete;

    // True when a Qt application can run here on the chosen platform
    // (ChooseQtPlatform): offscreen, Wayland, or a reachable X display. On X
    // the first call makes the application object (its connection is the test).
    bool Available();
    // The application object on the chosen platform; made on the first call.
    // Only when Available().
    QApplication& App();

private:
    void Make(const std::string& platform, const std::string& tried);

    std::string programName_;
    bool available_ = false;  // whether app_ runs on the platform asked for
    int argc_ = 1;
    char* argv_[2] = {};  // the name and the terminating null, alive as long as the application
    std::unique_ptr<QApplication> app_;
};

}  // namespace vantorel::qt
