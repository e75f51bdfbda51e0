// The screen-saver password service on the Linux desktop: a prompt over the
// saver window that takes the password of the user who runs the saver into
// wiped memory and lets PAM check it, in a nested Qt event loop of its own.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <QWidget>

#include "platform/Platform.h"
#include "platform/posix/PamCheck.h"
#include "platform/posix/Secret.h"

class QKeyEvent;
class QPaintEvent;

namespace vantorel::qt {

// Checks one password; the default asks PAM for the current user.
using TPasswordChecker = std::function<posix::PamResult(const posix::SecretText&)>;

// A masked password field. Typed characters go straight into a SecretText as
// UTF-8 (never into a QString of ours); it paints one bullet per character.
// Enter and Escape are handed on, Backspace removes the last character, Tab
// is an ordinary (ignored) key here, not a focus move.
class SecretField final : public QWidget {
    Q_OBJECT  // so that findChild and qobject_cast know the class

public:
    explicit SecretField(QWidget* parent);

    const posix::SecretText& Secret() const { return secret_; }
    std::size_t Length() const;  // characters, not bytes
    void Clear();                // wipes the secret

    std::function<void()> OnEnter;
    std::function<void()> OnEscape;
    std::function<void()> OnActivity;  // any key press

    QSize sizeHint() const override;

    // The bullets' geometry, for the painting and its tests.
    static constexpr int kBulletSize = 8;
    static constexpr int kBulletPitch = 14;
    static constexpr int kPadding = 10;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    posix::SecretText secret_;
};

// What the service needs from its surroundings; the defaults are the real ones.
struct PromptOptions {
    std::string UserName;             // empty: the user who runs the program
    TPasswordChecker Check;           // empty: PAM, service "vantorel02"
    std::chrono::milliseconds IdleTimeout{30000};
};

// IPasswordServices on Qt. VerifyScreenSavePassword shows the prompt as a
// child of the saver's widget (found by its window id) and returns:
// Confirmed when the password is right; Refused on Escape, after the idle
// timeout (every key press starts it again) and when the program is asked to
// close (NestedLoops::EndRequested); Failed when PAM could not check
// and the prompt was then left, or when there is no saver widget. A wrong
// password shows a message, clears the field and keeps the prompt; so does a
// PAM failure, so that the user sees it and may try again. While the prompt
// shows, Qt's keyboard grab is on the field (the X grabs stay on the saver's
// window) and pointer and key input to our other widgets (the saver's, the
// covers') is swallowed, so nothing reaches the saver's input watch; keys and
// buttons that another X client sends (SendEvent) are dropped before Qt sees
// them. Never throws.
class QtPasswordServices final : public IPasswordServices {
public:
    QtPasswordServices();
    explicit QtPasswordServices(PromptOptions options);

    TPasswordAnswer VerifyScreenSavePassword(TWindowHandle saverWindow) override;
    bool PasswordChangeAvailable() override { return false; }  // Linux has no such service
    void ChangePassword(std::int32_t) override {}

    // The prompt's texts.
    static constexpr const char* kTitle = "Vantorel Screen Saver 02";
    static constexpr const char* kWrongPassword = "Wrong password. Try again.";
    static constexpr const char* kCannotCheck = "The password cannot be checked";
    // Object names of the prompt's parts (QObject::findChild).
    static constexpr const char* kPanelName = "vantorelPasswordPrompt";
    static constexpr const char* kIdleTimerName = "vantorelPasswordIdle";

private:
    TPasswordAnswer RunPrompt(QWidget& saver);

    PromptOptions options_;
};

}  // namespace vantorel::qt
