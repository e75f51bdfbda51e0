// The password prompt over the saver: its masked field, its panel, the
// nested loop that runs it and the hand-over of Qt's keyboard grab.
#include "platform/qt/QtPasswordPrompt.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVBoxLayout>
#include <string.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <utility>

#include "platform/qt/QtNestedLoops.h"
#include "platform/x11/SentInput.h"

namespace vantorel::qt {

namespace {

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The UTF-8 bytes of one code point into `out` (room for 4); their number.
std::size_t EncodeUtf8(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// Swallows pointer and key input to every widget of ours outside the prompt
// (the saver's widget and the covers of the other monitors) while the prompt
// shows, so that none of it turns into the saver's events (it would start new
// close attempts once the prompt is gone). A key that reaches one of them
// anyway (Qt's grab taken back by a late grab retry, or the keyboard focus a
// Wayland compositor gave another of our windows) goes to the field.
class InputBlocker final : public QObject {
public:
    InputBlocker(QWidget& panel, SecretField& field) : panel_(&panel), field_(&field) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;  // a window hands its input on to a widget
        auto* widget = static_cast<QWidget*>(watched);
        if (!panel_ || widget == panel_ || panel_->isAncestorOf(widget)) return false;
        switch (event->type()) {
            case QEvent::KeyPress:
                if (field_) QCoreApplication::sendEvent(field_, event);
                return true;
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
                return true;
            default:
                return false;
        }
    }

private:
    QPointer<QWidget> panel_;
    QPointer<SecretField> field_;
};

// Drops the key, button and motion events that another client sends
// (SendEvent) while the prompt shows, before Qt sees them: only the user's
// own input types into the field or leaves the prompt.
class SentInputFilter final : public QAbstractNativeEventFilter {
public:
    SentInputFilter() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~SentInputFilter() override {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    }
    SentInputFilter(const SentInputFilter&) = delete;
    SentInputFilter& operator=(const SentInputFilter&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        return eventType == "xcb_generic_event_t" && x11::IsSentInput(static_cast<const xcb_generic_event_t*>(message));
    }
};

// Qt's keyboard grab on the field for as long as this lives, then back to the
// widget that held it before. Qt's grab moves by an X ungrab and a new grab of
// the same top-level window, sent back to back in one request batch, so the X
// server hands no key to another client in between.
class KeyboardGrabMove {
public:
    explicit KeyboardGrabMove(SecretField& field) : previous_(QWidget::keyboardGrabber()), field_(&field) {
        field.grabKeyboard();
    }
    ~KeyboardGrabMove() {
        if (previous_) {
            previous_->grabKeyboard();  // releases the field's grab first
        } else if (field_) {
            field_->releaseKeyboard();
        }
    }
    KeyboardGrabMove(const KeyboardGrabMove&) = delete;
    KeyboardGrabMove& operator=(const KeyboardGrabMove&) = delete;

private:
    QPointer<QWidget> previous_;
    QPointer<SecretField> field_;
};

// The framed panel of the prompt, centred over its parent.
class PromptPanel final : public QFrame {
public:
    PromptPanel(QWidget& saver, const std::string& userName) : QFrame(&saver) {
        setObjectName(QtPasswordServices::kPanelName);
        setStyleSheet(
            "#vantorelPasswordPrompt { background: #1c2430; border: 2px solid #9fb3c8; border-radius: 8px; }"
            "QLabel { color: #eef2f6; background: transparent; }"
            "QLabel#hint { color: #9fb3c8; }"
            "QLabel#message { color: #ffb0a0; }");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 20, 24, 18);
        layout->setSpacing(10);

        auto* title = new QLabel(QString::fromUtf8(QtPasswordServices::kTitle), this);
        QFont titleFont = title->font();
        titleFont.setBold(true);
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
        title->setFont(titleFont);
        layout->addWidget(title);

        auto* prompt = new QLabel(QString::fromUtf8(("Password for " + userName + ":").c_str()), this);
        prompt->setObjectName("user");
        layout->addWidget(prompt);

        field_ = new SecretField(this);
        layout->addWidget(field_);

        message_ = new QLabel(this);
        message_->setObjectName("message");
        message_->setMinimumHeight(message_->fontMetrics().height());
        message_->setWordWrap(true);
        layout->addWidget(message_);

        auto* hint = new QLabel("Enter unlocks, Esc goes back to the slideshow.", this);
        hint->setObjectName("hint");
        layout->addWidget(hint);

        setFixedWidth(std::min(440, std::max(200, saver.width() - 20)));
        adjustSize();
        Centre();
    }

    SecretField& Field() { return *field_; }

    // Shows a message at once, also before a blocking call.
    void ShowMessage(const QString& text) {
        message_->setText(text);
        adjustSize();
        Centre();
        repaint();
    }

private:
    void Centre() {
        const QWidget* parent = parentWidget();
        move((parent->width() - width()) / 2, (parent->height() - height()) / 2);
    }

    SecretField* field_ = nullptr;
    QLabel* message_ = nullptr;
};

// Deletes the panel at the end unless its parent already took it along.
class PanelOwner {
public:
    explicit PanelOwner(PromptPanel* panel) : panel_(panel) {}
    ~PanelOwner() { delete panel_.data(); }
    PanelOwner(const PanelOwner&) = delete;
    PanelOwner& operator=(const PanelOwner&) = delete;
    PromptPanel* operator->() const { return panel_.data(); }
    explicit operator bool() const { return !panel_.isNull(); }

private:
    QPointer<PromptPanel> panel_;
};

}  // namespace

// ---- SecretField --------------------------------------------------------------

SecretField::SecretField(QWidget* parent) : QWidget(parent) {
    setObjectName("vantorelSecretField");
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);  // no composed text through a QString
    setAttribute(Qt::WA_OpaquePaintEvent);
}

std::size_t SecretField::Length() const {
    const char* bytes = secret_.CStr();
    const auto starts = std::count_if(bytes, bytes + secret_.Size(), [](char b) { return !IsContinuationByte(b); });
    return static_cast<std::size_t>(starts);
}

void SecretField::Clear() {
    secret_.Clear();
    update();
}

QSize SecretField::sizeHint() const { return {300, std::max(fontMetrics().height(), kBulletSize) + 2 * kPadding}; }

bool SecretField::event(QEvent* event) {
    // Every key is the field's: Tab must not move the focus away.
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void SecretField::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (OnActivity) OnActivity();
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (OnEnter) OnEnter();
            return;
        case Qt::Key_Escape:
            if (OnEscape) OnEscape();
            return;
        case Qt::Key_Backspace: {
            std::size_t size = secret_.Size();
            while (size > 0 && IsContinuationByte(secret_.CStr()[size - 1])) --size;
            if (size > 0) --size;
            secret_.Truncate(size);
            update();
            return;
        }
        default: break;
    }
    // The event's own text is Qt's; its characters are copied one by one
    // into the secret through a small buffer that is wiped at once.
    const QString& text = event->text();
    bool added = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(static_cast<char16_t>(cp), text[i + 1].unicode());
            ++i;
        }
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || QChar::isSurrogate(cp)) continue;
        char bytes[4];
        const std::size_t count = EncodeUtf8(cp, bytes);
        added = secret_.Append(std::string_view(bytes, count)) || added;  // beyond the limit: dropped
        explicit_bzero(bytes, sizeof bytes);
        cp = 0;
    }
    if (added) update();
}

void SecretField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), QColor(0x1c, 0x24, 0x30));
    painter.setPen(QPen(QColor(0x9f, 0xb3, 0xc8), 1));
    painter.setBrush(QColor(0xf4, 0xf6, 0xf8));
    painter.drawRoundedRect(box, 4, 4);

    // As many bullets as fit, the latest ones when there are more.
    const int room = std::max(0, (width() - 2 * kPadding) / kBulletPitch - 1);
    const int shown = static_cast<int>(std::min<std::size_t>(Length(), static_cast<std::size_t>(room)));
    const int top = (height() - kBulletSize) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x10, 0x18, 0x20));
    for (int i = 0; i < shown; ++i) painter.drawEllipse(kPadding + i * kBulletPitch, top, kBulletSize, kBulletSize);
    // The caret after the last bullet.
    const int caretX = kPadding + shown * kBulletPitch;
    painter.fillRect(caretX, top - 4, 2, kBulletSize + 8, QColor(0x10, 0x18, 0x20));
}

// ---- QtPasswordServices -----------------------------------------------------------

QtPasswordServices::QtPasswordServices() : QtPasswordServices(PromptOptions{}) {}

QtPasswordServices::QtPasswordServices(PromptOptions options) : options_(std::move(options)) {
    if (options_.UserName.empty()) options_.UserName = posix::CurrentUserName();
    if (!options_.Check) {
        options_.Check = [user = options_.UserName](const posix::SecretText& password) {
            return posix::CheckPassword(user, password);
        };
    }
}

TPasswordAnswer QtPasswordServices::VerifyScreenSavePassword(TWindowHandle saverWindow) {
    try {
        QWidget* saver = saverWindow ? QWidget::find(static_cast<WId>(saverWindow)) : nullptr;
        if (!saver) return TPasswordAnswer::Failed;  // nothing to show the prompt on
        return RunPrompt(*saver);
    } catch (const std::exception&) {
        return TPasswordAnswer::Failed;
    }
}

TPasswordAnswer QtPasswordServices::RunPrompt(QWidget& saver) {
    // From the first key to the wiped field, the password is in this process:
    // a crash meanwhile must leave no core file with it.
    const posix::NoCoreDumps noCoreDumps;
    PanelOwner panel(new PromptPanel(saver, options_.UserName));
    SecretField& field = panel->Field();
    QEventLoop loop;
    // The idle timeout; a child of the panel, named, so that tests can see it.
    const QPointer<QTimer> idle = new QTimer(panel.operator->());
    idle->setObjectName(kIdleTimerName);
    idle->setSingleShot(true);
    const auto timeout = std::clamp<std::chrono::milliseconds::rep>(options_.IdleTimeout.count(), 0, INT_MAX);
    idle->setInterval(static_cast<int>(timeout));
    bool lastCheckFailed = false;
    TPasswordAnswer answer = TPasswordAnswer::Refused;
    auto finish = [&](TPasswordAnswer result) {
        answer = result;
        loop.exit();
    };
    // Leaving the prompt after a check PAM could not do is that failure.
    auto leave = [&] { finish(lastCheckFailed ? TPasswordAnswer::Failed : TPasswordAnswer::Refused); };

    QObject::connect(idle.data(), &QTimer::timeout, &loop, leave);
    // Asked to close from outside: the prompt goes, and the saver closes from its loop.
    QObject::connect(&NestedLoops::Instance(), &NestedLoops::EndRequested, &loop, leave);
    const QMetaObject::Connection gone = QObject::connect(panel.operator->(), &QObject::destroyed, &loop,
                                                          [&] { finish(TPasswordAnswer::Failed); });
    field.OnActivity = [&] {
        if (idle) idle->start();
    };
    field.OnEscape = leave;
    field.OnEnter = [&] {
        panel->ShowMessage("Checking…");
        posix::PamResult result;
        try {
            result = options_.Check(field.Secret());
        } catch (const std::exception&) {
            result = {posix::PamOutcome::Failed, {}};
        }
        field.Clear();
        if (idle) idle->start();  // the check's own time is not idle time
        switch (result.Outcome) {
            case posix::PamOutcome::Accepted: finish(TPasswordAnswer::Confirmed); return;
            case posix::PamOutcome::Refused:
                lastCheckFailed = false;
                panel->ShowMessage(QString::fromUtf8(kWrongPassword));
                return;
            case posix::PamOutcome::Failed: {
                lastCheckFailed = true;
                std::string text = kCannotCheck;
                text += result.Message.empty() ? "." : ": " + result.Message;
                panel->ShowMessage(QString::fromStdString(text));
                return;
            }
        }
    };

    {
        SentInputFilter sentInput;
        InputBlocker blocker(*panel.operator->(), field);
        panel->show();
        panel->raise();
        field.setFocus(Qt::OtherFocusReason);
        KeyboardGrabMove grab(field);
        idle->start();
        loop.exec();
        if (idle) idle->stop();
        if (panel) field.Clear();
    }
    if (panel) {
        QObject::disconnect(gone);
        field.OnEnter = field.OnEscape = field.OnActivity = nullptr;
    }
    return answer;
}

}  // namespace vantorel::qt
