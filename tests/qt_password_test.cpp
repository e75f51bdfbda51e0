// The password prompt on Qt's offscreen platform, over a saver window of the
// Qt backend, with a stand-in checker instead of PAM: what typing puts into
// the secret and paints, how each way out of the prompt answers, and that the
// saver's input watch hears nothing while it shows.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <csignal>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Platform.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtPasswordPrompt.h"
#include "platform/qt/QtSession.h"

namespace vantorel::qt {
namespace {

using posix::PamOutcome;

QtSession& Session() {
    static QtSession* session = new QtSession("qt_password_test");  // lives until the program ends
    return *session;
}

// One step of what the user does while the prompt shows.
using Step = std::function<void()>;

class QtPasswordTest : public ::testing::Test {
protected:
    QtPasswordTest() : backend(Session()) {
        stepper.setInterval(0);
        QObject::connect(&stepper, &QTimer::timeout, [this] {
            if (pending.empty()) return stepper.stop();
            Step step = std::move(pending.front());
            pending.pop_front();
            step();
        });
        backend.CreateWindow(1, {{0, 0, 800, 600}, bsNone});
        backend.SetWindowVisible(1, true);
        backend.SetCapture(1);
        Drain();
    }

    QWidget& Saver() { return *backend.Widget(1); }
    SecretField* Field() { return Saver().findChild<SecretField*>(); }

    // Runs the prompt; the steps run one by one inside its loop.
    TPasswordAnswer Verify(std::vector<Step> steps, std::chrono::milliseconds idle = std::chrono::hours(1)) {
        PromptOptions options;
        options.UserName = "tester";
        options.IdleTimeout = idle;
        options.Check = [this](const posix::SecretText& secret) {
            const std::string password(secret.CStr(), secret.Size());
            checked.push_back(password);
            if (password == "right") return posix::PamResult{PamOutcome::Accepted, {}};
            if (password == "broken") return posix::PamResult{PamOutcome::Failed, "module broke"};
            return posix::PamResult{PamOutcome::Refused, "Authentication failure"};
        };
        QtPasswordServices services(options);
        pending.assign(steps.begin(), steps.end());
        stepper.start();
        const TPasswordAnswer answer = services.VerifyScreenSavePassword(backend.NativeHandle(1));
        stepper.stop();
        pending.clear();  // steps after the prompt ended do not run
        return answer;
    }

    // A key as X gives it: through the saver's window, to whoever holds Qt's grab.
    void Press(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(Saver().windowHandle(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(Saver().windowHandle(), &release);
    }
    Step Type(const QString& text) {
        return [this, text] {
            for (QChar c : text) Press(c.isLetter() ? Qt::Key_A : Qt::Key_unknown, QString(c));
        };
    }
    Step Key(int key) {
        return [this, key] { Press(key); };
    }
    Step Enter() { return Key(Qt::Key_Return); }
    Step Escape() { return Key(Qt::Key_Escape); }
    // Leaves the prompt alone: its idle time is up at once.
    Step Idle() {
        return [this] {
            auto* timer = Saver().findChild<QTimer*>(QtPasswordServices::kIdleTimerName);
            ASSERT_NE(timer, nullptr);
            timer->start(0);
        };
    }

    std::string Secret() {
        const SecretField* field = Field();
        return field ? std::string(field->Secret().CStr(), field->Secret().Size()) : "<no field>";
    }
    QString Message() {
        const auto* label = Saver().findChild<QLabel*>("message");
        return label ? label->text() : "<no message line>";
    }
    // Dark marks along the field's middle row: the bullets, then the caret.
    int MarksPainted() {
        const QImage image = Field()->grab().toImage();
        int marks = 0;
        bool inMark = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool dark = qGray(image.pixel(x, image.height() / 2)) < 80;
            if (dark && !inMark) ++marks;
            inMark = dark;
        }
        return marks;
    }
    std::vector<TEvent> Drain() {
        std::vector<TEvent> events;
        TEvent event;
        while (backend.PollEvent(event)) events.push_back(event);
        return events;
    }

    QtBackend backend;
    QTimer stepper;  // runs the pending steps inside the prompt's loop
    std::deque<Step> pending;
    std::vector<std::string> checked;
};

TEST_F(QtPasswordTest, TypedKeysGoIntoTheSecretAndShowAsBullets) {
    std::string typed, afterBackspace, afterTooMuch;
    int marksTyped = -1, marksAfterBackspace = -1;
    QStringList texts;
    bool lineEdits = true;
    const TPasswordAnswer answer = Verify({
        Type(QString::fromUtf8("pä€s")),
        Key(Qt::Key_Tab),  // a key of the field, not a focus move
        [&] {
            typed = Secret();
            marksTyped = MarksPainted();
            for (const QLabel* label : Saver().findChildren<QLabel*>()) texts << label->text();
            lineEdits = !Saver().findChildren<QLineEdit*>().empty();
        },
        Key(Qt::Key_Backspace),
        Key(Qt::Key_Backspace),
        [&] {
            afterBackspace = Secret();
            marksAfterBackspace = MarksPainted();
        },
        Type(QString(600, QChar('x'))),
        [&] { afterTooMuch = Secret(); },
        Escape(),
    });
    EXPECT_EQ(answer, TPasswordAnswer::Refused);
    EXPECT_EQ(typed, "p\xC3\xA4\xE2\x82\xAC" "s") << "UTF-8, Tab adds nothing";
    EXPECT_EQ(marksTyped, 4 + 1) << "four bullets and the caret";
    EXPECT_EQ(afterBackspace, "p\xC3\xA4") << "Backspace removes whole characters";
    EXPECT_EQ(marksAfterBackspace, 2 + 1);
    EXPECT_EQ(afterTooMuch.size(), posix::SecretText::kCapacity - 1) << "the length limit";
    EXPECT_FALSE(lineEdits);
    for (const QString& text : texts) EXPECT_FALSE(text.contains(QString::fromUtf8("pä"))) << text.toStdString();
    EXPECT_TRUE(checked.empty()) << "Escape checks nothing";
}

TEST_F(QtPasswordTest, ThePromptIsCentredAndNamesTheUser) {
    QRect panel;
    QStringList texts;
    bool fieldHasFocus = false;
    Verify({[&] {
                const QWidget* prompt = Saver().findChild<QWidget*>(QtPasswordServices::kPanelName);
                ASSERT_NE(prompt, nullptr);
                panel = prompt->geometry();
                for (const QLabel* label : prompt->findChildren<QLabel*>()) texts << label->text();
                fieldHasFocus = QWidget::keyboardGrabber() == Field();
            },
            Escape()});
    EXPECT_TRUE(panel.isValid());
    EXPECT_LE(std::abs(panel.center().x() - 400), 1);
    EXPECT_LE(std::abs(panel.center().y() - 300), 1);
    EXPECT_TRUE(texts.contains(QtPasswordServices::kTitle));
    EXPECT_TRUE(texts.contains("Password for tester:"));
    EXPECT_TRUE(fieldHasFocus) << "Qt's keyboard grab is on the field";
    EXPECT_EQ(Saver().findChild<SecretField*>(), nullptr) << "the prompt is gone";
    EXPECT_EQ(QWidget::keyboardGrabber(), &Saver()) << "the grab is back on the saver";
}

TEST_F(QtPasswordTest, AWrongPasswordShowsTheMessageAndClearsTheField) {
    std::string afterWrong;
    QString message;
    bool stays = false;
    const TPasswordAnswer answer = Verify({
        Type("wrong"),
        Enter(),
        [&] {
            afterWrong = Secret();
            message = Message();
            stays = Field() != nullptr;
        },
        Type("right"),
        Enter(),
    });
    EXPECT_EQ(checked, (std::vector<std::string>{"wrong", "right"}));
    EXPECT_TRUE(stays);
    EXPECT_EQ(afterWrong, "");
    EXPECT_EQ(message, QtPasswordServices::kWrongPassword);
    EXPECT_EQ(answer, TPasswordAnswer::Confirmed);
}

// How the prompt ends, and what the service answers.
struct EndCase {
    const char* Name;
    std::vector<const char*> Passwords;  // each typed and entered in turn
    bool Escape;                         // then Escape, or else the idle timeout
    TPasswordAnswer Answer;
    const char* Message;                 // the message line at the end
};
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.Name; }

class PromptEnd : public QtPasswordTest, public testing::WithParamInterface<EndCase> {};

TEST_P(PromptEnd, AnswersAsTheUserLeftIt) {
    const EndCase& c = GetParam();
    std::vector<Step> steps;
    for (const char* password : c.Passwords) {
        steps.push_back(Type(password));
        steps.push_back(Enter());
    }
    QString message;
    steps.push_back([&] { message = Message(); });
    steps.push_back(c.Escape ? Escape() : Idle());
    EXPECT_EQ(Verify(steps), c.Answer);
    EXPECT_EQ(checked.size(), c.Passwords.size());
    EXPECT_EQ(message.toStdString(), c.Message);
    EXPECT_EQ(Saver().findChild<SecretField*>(), nullptr);
}

using A = TPasswordAnswer;
INSTANTIATE_TEST_SUITE_P(Ends, PromptEnd, testing::Values(
    EndCase{"escape", {}, true, A::Refused, ""},
    EndCase{"idle", {}, false, A::Refused, ""},
    EndCase{"right", {"right"}, true, A::Confirmed, ""},
    EndCase{"wrong then escape", {"wrong"}, true, A::Refused, QtPasswordServices::kWrongPassword},
    EndCase{"pam fails then escape", {"broken"}, true, A::Failed, "The password cannot be checked: module broke"},
    EndCase{"pam fails then wrong", {"broken", "wrong"}, true, A::Refused, QtPasswordServices::kWrongPassword},
    EndCase{"pam fails then idle", {"broken"}, false, A::Failed, "The password cannot be checked: module broke"},
    EndCase{"pam fails then right", {"broken", "right"}, true, A::Confirmed, ""}));

TEST_F(QtPasswordTest, EveryKeyStartsTheIdleTimeAgain) {
    bool runningAtStart = false, runningAfterKey = false;
    const auto timer = [this] {
        return Saver().findChild<QTimer*>(QtPasswordServices::kIdleTimerName);
    };
    Verify({[&] {
                ASSERT_NE(timer(), nullptr);
                runningAtStart = timer()->isActive();
                timer()->stop();
            },
            Type("a"),
            [&] { runningAfterKey = timer()->isActive(); },
            Escape()});
    EXPECT_TRUE(runningAtStart);
    EXPECT_TRUE(runningAfterKey);
}

TEST_F(QtPasswordTest, InputToTheSaverWhileThePromptShowsIsSwallowed) {
    Verify({[&] {
                const QPointF at(500, 400);
                QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&Saver(), &press);
                QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton,
                                 Qt::NoModifier);
                QCoreApplication::sendEvent(&Saver(), &move);
                QKeyEvent key(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
                QCoreApplication::sendEvent(&Saver(), &key);  // as if Qt's grab were back on the saver
            },
            Type("c"),
            [&] { EXPECT_EQ(Secret(), "bc"); },
            Escape()});
    for (const TEvent& event : Drain()) {
        EXPECT_NE(event.Kind, TEventKind::KeyDown);
        EXPECT_NE(event.Kind, TEventKind::MouseDown);
        EXPECT_NE(event.Kind, TEventKind::MouseMove);
    }
}

// X events as the X connection hands them to Qt's native event filters; the
// high bit of the type marks one that another client sent (SendEvent).
struct NativeInput {
    const char* Name;
    std::uint8_t Type;
    bool Sent;
    bool DroppedWhilePromptShows;
};

const NativeInput kNativeInputs[] = {
    {"a sent key press", XCB_KEY_PRESS, true, true},
    {"a sent key release", XCB_KEY_RELEASE, true, true},
    {"a sent button press", XCB_BUTTON_PRESS, true, true},
    {"a sent button release", XCB_BUTTON_RELEASE, true, true},
    {"a sent pointer motion", XCB_MOTION_NOTIFY, true, true},
    {"the user's key press", XCB_KEY_PRESS, false, false},
    {"the user's button press", XCB_BUTTON_PRESS, false, false},
    {"a sent client message", XCB_CLIENT_MESSAGE, true, false},
    {"a sent expose", XCB_EXPOSE, true, false},
};

// Whether Qt's native event filters take the event out before Qt handles it.
bool FilteredOut(const NativeInput& input) {
    xcb_generic_event_t event{};
    event.response_type = static_cast<std::uint8_t>(input.Type | (input.Sent ? 0x80 : 0));
    qintptr result = 0;
    return QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event, &result);
}

TEST_F(QtPasswordTest, InputThatAnotherClientSendsIsDroppedWhileThePromptShows) {
    Verify({[&] {
                for (const NativeInput& input : kNativeInputs)
                    EXPECT_EQ(FilteredOut(input), input.DroppedWhilePromptShows) << input.Name;
            },
            Escape()});
    // Once the prompt is gone, the saver hears sent input again as it always did.
    for (const NativeInput& input : kNativeInputs) EXPECT_FALSE(FilteredOut(input)) << input.Name << " afterwards";
}

TEST_F(QtPasswordTest, TheIdleTimeoutComesFromTheOptions) {
    EXPECT_EQ(Verify({}, std::chrono::milliseconds(0)), TPasswordAnswer::Refused);
    EXPECT_TRUE(checked.empty());
}

TEST_F(QtPasswordTest, NoSaverWidgetIsAFailure) {
    QtPasswordServices services(PromptOptions{"tester", [](const posix::SecretText&) {
                                                  return posix::PamResult{PamOutcome::Accepted, {}};
                                              }});
    EXPECT_EQ(services.VerifyScreenSavePassword(0), TPasswordAnswer::Failed);
    EXPECT_EQ(services.VerifyScreenSavePassword(0x7ffffff0), TPasswordAnswer::Failed);
    EXPECT_FALSE(services.PasswordChangeAvailable());
}

// A termination signal while the prompt shows ends the prompt at once (no
// wait for its idle timeout); the saver's close follows from the loop, which
// finds the close request waiting.
TEST_F(QtPasswordTest, ATerminationSignalEndsThePromptAndTheLoopClosesNext) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        Application.Reset();
        bool rescued = false;  // the prompt outlived the signal and had to be left by hand
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [&] {
            rescued = true;
            Press(Qt::Key_Escape);
        });
        rescue.start(5000);
        const TPasswordAnswer answer = Verify({Type("ab"), [signal] { std::raise(signal); }});
        rescue.stop();
        EXPECT_FALSE(rescued) << "the prompt stayed after the signal";
        EXPECT_EQ(answer, TPasswordAnswer::Refused);
        EXPECT_EQ(Saver().findChild<SecretField*>(), nullptr) << "the prompt is still there";
        EXPECT_FALSE(Application.Terminated()) << "closed from inside the prompt";
        TEvent event;
        EXPECT_TRUE(backend.PollEvent(event));
        EXPECT_TRUE(Application.Terminated()) << "no close request after the prompt";
    }
    Application.Reset();
}

}  // namespace
}  // namespace vantorel::qt
