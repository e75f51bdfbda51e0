// The Qt application object of the process, made when first needed. Without
// a display to connect to, no Qt object is made and Available() is false.
#pragma once

#include <memory>
#include <string>

class QApplication;

namespace vantorel::qt {

class QtSession {
public:
    QtSession(int& argc, char** argv);
    ~QtSession();
    QtSession(const QtSession&) = delete;
    QtSession& operator=(const QtSession&) = delete;

    // True when a Qt application can run here (offscreen, Wayland or a reachable X display).
    bool Available() const;
    // The application object; made on the first call. Only when Available().
    QApplication& App();

private:
    int& argc_;
    char** argv_;
    std::unique_ptr<QApplication> app_;
};

}  // namespace vantorel::qt
