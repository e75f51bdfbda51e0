// The Qt 6 Widgets backend: window widgets that paint the forms' presented
// pixels, input conversion to Windows virtual keys, the waits on Qt's event
// loop, frame pace, cursor, grabs, the X client-message filter and the
// termination signals.
#include "platform/qt/QtBackend.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Platform.h"
#include "platform/posix/TerminationSignals.h"
#include "platform/qt/QtNestedLoops.h"
#include "platform/qt/QtSession.h"
#include "platform/qt/QtStacking.h"
#include "platform/x11/ScreenSaverSuspend.h"
#include "platform/x11/XcbClientMessage.h"
#include "platform/x11/XcbPresenter.h"
#include "platform/x11/XineramaHeads.h"

namespace vantorel::qt {

namespace {

// How often the grabs are asked for again while a window holds the capture.
constexpr int kGrabRetryMs = 100;

// ---- keys --------------------------------------------------------------------

// The Windows virtual-key code of a Qt key. Qt names the symbol a key gives
// with its modifiers (Shift+1 is "!"); Windows names the key, so the symbols
// of a US layout's shifted keys map back to their keys. Keys without a code
// of their own are 0xFF, as Windows gives keys it has no code for.
std::uint16_t VirtualKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<std::uint16_t>(key);  // 'A'..'Z'
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<std::uint16_t>(keypad ? 0x60 + (key - Qt::Key_0) : key);    // VK_NUMPAD0.., '0'..
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<std::uint16_t>(0x70 + (key - Qt::Key_F1));
    switch (key) {
        case Qt::Key_Backspace: return 0x08;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return 0x09;
        case Qt::Key_Clear: return 0x0C;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 0x0D;
        case Qt::Key_Shift: return 0x10;
        case Qt::Key_Control: return 0x11;
        case Qt::Key_Alt:
        case Qt::Key_AltGr: return 0x12;
        case Qt::Key_Pause: return 0x13;
        case Qt::Key_CapsLock: return 0x14;
        case Qt::Key_Escape: return 0x1B;
        case Qt::Key_Space: return 0x20;
        case Qt::Key_PageUp: return 0x21;
        case Qt::Key_PageDown: return 0x22;
        case Qt::Key_End: return 0x23;
        case Qt::Key_Home: return 0x24;
        case Qt::Key_Left: return 0x25;
        case Qt::Key_Up: return 0x26;
        case Qt::Key_Right: return 0x27;
        case Qt::Key_Down: return 0x28;
        case Qt::Key_Select: return 0x29;
        case Qt::Key_Printer: return 0x2A;
        case Qt::Key_Execute: return 0x2B;
        case Qt::Key_Print:
        case Qt::Key_SysReq: return 0x2C;
        case Qt::Key_Insert: return 0x2D;
        case Qt::Key_Delete: return 0x2E;
        case Qt::Key_Help: return 0x2F;
        case Qt::Key_Meta:
        case Qt::Key_Super_L: return 0x5B;
        case Qt::Key_Super_R: return 0x5C;
        case Qt::Key_Menu: return 0x5D;
        case Qt::Key_Sleep: return 0x5F;
        case Qt::Key_NumLock: return 0x90;
        case Qt::Key_ScrollLock: return 0x91;
        case Qt::Key_Back: return 0xA6;
        case Qt::Key_Forward: return 0xA7;
        case Qt::Key_Refresh: return 0xA8;
        case Qt::Key_Stop: return 0xA9;
        case Qt::Key_Search: return 0xAA;
        case Qt::Key_Favorites: return 0xAB;
        case Qt::Key_HomePage: return 0xAC;
        case Qt::Key_VolumeMute: return 0xAD;
        case Qt::Key_VolumeDown: return 0xAE;
        case Qt::Key_VolumeUp: return 0xAF;
        case Qt::Key_MediaNext: return 0xB0;
        case Qt::Key_MediaPrevious: return 0xB1;
        case Qt::Key_MediaStop: return 0xB2;
        case Qt::Key_MediaPlay:
        case Qt::Key_MediaTogglePlayPause: return 0xB3;
        case Qt::Key_LaunchMail: return 0xB4;
        case Qt::Key_Asterisk: return keypad ? 0x6A : 0x38;  // VK_MULTIPLY, Shift+8
        case Qt::Key_Plus: return keypad ? 0x6B : 0xBB;      // VK_ADD, VK_OEM_PLUS
        case Qt::Key_Minus: return keypad ? 0x6D : 0xBD;     // VK_SUBTRACT, VK_OEM_MINUS
        case Qt::Key_Period: return keypad ? 0x6E : 0xBE;    // VK_DECIMAL, VK_OEM_PERIOD
        case Qt::Key_Slash: return keypad ? 0x6F : 0xBF;     // VK_DIVIDE, VK_OEM_2
        case Qt::Key_Comma: return keypad ? 0x6C : 0xBC;     // VK_SEPARATOR, VK_OEM_COMMA
        case Qt::Key_Exclam: return '1';
        case Qt::Key_At: return '2';
        case Qt::Key_NumberSign: return '3';
        case Qt::Key_Dollar: return '4';
        case Qt::Key_Percent: return '5';
        case Qt::Key_AsciiCircum: return '6';
        case Qt::Key_Ampersand: return '7';
        case Qt::Key_ParenLeft: return '9';
        case Qt::Key_ParenRight: return '0';
        case Qt::Key_Semicolon:
        case Qt::Key_Colon: return 0xBA;      // VK_OEM_1
        case Qt::Key_Equal: return 0xBB;      // VK_OEM_PLUS
        case Qt::Key_Less: return 0xBC;       // VK_OEM_COMMA
        case Qt::Key_Underscore: return 0xBD; // VK_OEM_MINUS
        case Qt::Key_Greater: return 0xBE;    // VK_OEM_PERIOD
        case Qt::Key_Question: return 0xBF;   // VK_OEM_2
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde: return 0xC0; // VK_OEM_3
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft: return 0xDB;  // VK_OEM_4
        case Qt::Key_Backslash:
        case Qt::Key_Bar: return 0xDC;        // VK_OEM_5
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight: return 0xDD; // VK_OEM_6
        case Qt::Key_Apostrophe:
        case Qt::Key_QuoteDbl: return 0xDE;   // VK_OEM_7
        default: return 0xFF;
    }
}

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= ssShift;
    if (modifiers & Qt::AltModifier) shift |= ssAlt;
    if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
    if (buttons & Qt::LeftButton) shift |= ssLeft;
    if (buttons & Qt::RightButton) shift |= ssRight;
    if (buttons & Qt::MiddleButton) shift |= ssMiddle;
    return shift;
}

std::int32_t Pixel(qreal coordinate) { return static_cast<std::int32_t>(std::floor(coordinate)); }

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
TRect ToTRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// ---- termination signals -------------------------------------------------------

// The termination signals' pipe watched by Qt's loop: each signal becomes a
// close request of the main form.
class SignalWatch {
public:
    explicit SignalWatch(std::function<void()> onSignal)
        : notifier_(signals_.ReadFd(), QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this, onSignal = std::move(onSignal)] {
            if (signals_.Drain()) onSignal();
        });
    }

private:
    posix::TerminationSignals signals_;
    QSocketNotifier notifier_;
};

class CanvasWindow;

}  // namespace

// ---- the backend's state -----------------------------------------------------------

struct QtBackend::Impl final : public QAbstractNativeEventFilter {
    explicit Impl(QtSession& session);
    ~Impl() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    CanvasWindow* Find(TWindowId window) const;
    TWindowId FindNative(std::uintptr_t native) const;
    void Enqueue(const TEvent& event) { queue.push_back(event); }
    bool RunCloseRequest();
    void TryGrab();
    void Release();
    // One DisplayChange event waiting at most, whatever changed how often.
    void NoteDisplayChange();
    void WatchScreen(QScreen* screen);

    // How a window is shown. Off X a Wayland compositor places its clients'
    // windows itself: there a frameless window is shown full screen on the
    // monitor whose bounds it has, and one of no size is shown once it has one.
    struct Placement {
        bool Frameless = false;
        bool TakesFocus = true;
        bool Shown = false;
    };
    void Show(CanvasWindow& widget, const Placement& placement);
    // Frameless windows shown in this turn of the loop are mapped at the
    // turn's end (the next call that reaches the display), at the bounds the
    // turn left them with: the saver window maps at the screen's size at once.
    std::vector<TWindowId> pendingShows;
    void ShowPending();

    QApplication& app;
    xcb_connection_t* x11 = nullptr;  // null off X (offscreen, Wayland)
    bool wayland = false;             // on Qt's Wayland platform
    std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    std::deque<TEvent> queue;
    std::vector<TWindowId> closeRequests;
    std::map<TWindowId, std::unique_ptr<CanvasWindow>> windows;
    std::map<TWindowId, Placement> placements;
    QObject screenWatch;  // the context of the connections to the screens' signals
    std::vector<std::pair<xcb_atom_t, std::uint32_t>> clientMessages;
    QTimer deadline;
    QTimer grabRetry;
    bool qtGrabs = false;  // Qt's own routing of input to the capture's widget is set
    TWindowId capture = 0;
    int cursorCount = 0;
    bool cursorBlanked = false;
    std::optional<x11::ScreenSaverSuspend> serverSaver;
    std::unique_ptr<SignalWatch> signalWatch;
    std::unique_ptr<QtStacking> stacking;  // on X only
    bool sharedMemory = true;  // canvas windows on X may take memory shared with the server
};

namespace {

// The window of a form: shows the presented pixels and turns input into events.
class CanvasWindow final : public QWidget {
public:
    // `direct`: a canvas window on X, whose pixels go straight from the form's
    // memory into the X window (no Qt painting, no image of ours).
    CanvasWindow(QtBackend::Impl& backend, TWindowId id, Qt::WindowFlags flags, bool direct)
        : QWidget(nullptr, flags), backend_(backend), id_(id), direct_(direct) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        if (direct_) setAttribute(Qt::WA_PaintOnScreen);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

    TWindowId Id() const { return id_; }

    // Memory for the form's pixels shared with the X server, when there is some.
    TWindowSurface Surface(std::int32_t width, std::int32_t height) {
        shared_.reset();
        second_.reset();
        last_ = {};
        presented_ = QRegion();
        complete_ = false;
        if (!direct_ || !backend_.sharedMemory || !Presenter().TakesSharedMemory()) return {};
        shared_ = x11::XcbSharedMemory::Make(backend_.x11, width, height);
        if (!shared_) return {};
        // A second segment lets the server copy one frame while the form draws the next.
        second_ = x11::XcbSharedMemory::Make(backend_.x11, width, height);
        return {shared_->Bits(), width, second_ ? second_->Bits() : nullptr};
    }

    // The form is about to draw into the shared memory at `bits`: the
    // server's copy of what was put from it before must be done.
    void AwaitTaken(const std::uint32_t* bits) {
        if (const x11::XcbSharedMemory* segment = Segment(bits); presenter_ && segment) presenter_->AwaitTaken(segment);
    }

    void PresentRects(const TWindowPixels& pixels, const TRect* rects, std::size_t count) {
        if (direct_ && pixels.Bits) last_ = {pixels.Bits, pixels.Stride, pixels.Width, pixels.Height};
        if (Direct()) {
            PutRects(pixels, rects, count);
        } else {
            CopyRects(pixels, rects, count);
        }
    }

protected:
    // Painting on screen without an engine: Qt's backing store stays out.
    QPaintEngine* paintEngine() const override { return Direct() ? nullptr : QWidget::paintEngine(); }

    // Qt widgets over the pixels (the password prompt) need Qt's painting:
    // while there are any, the window goes through Qt's backing store.
    bool event(QEvent* event) override {
        if (direct_ && (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)) {
            const bool covered = !findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty() ||
                                 (event->type() == QEvent::ChildAdded &&
                                  static_cast<QChildEvent*>(event)->child()->isWidgetType());
            if (covered != covered_) Cover(covered);
        }
        return QWidget::event(event);
    }

private:
    bool Direct() const { return direct_ && !covered_; }

    void Cover(bool covered) {
        covered_ = covered;
        setAttribute(Qt::WA_PaintOnScreen, !covered);
        const QRegion presented = complete_ ? QRegion(0, 0, last_.Width, last_.Height) : presented_;
        if (covered) {
            // Qt paints from an image of what was presented so far.
            const bool complete = complete_;
            if (last_.Bits) {
                const TWindowPixels pixels{last_.Bits, last_.Width, last_.Height, static_cast<std::int32_t>(last_.Stride)};
                for (const QRect& r : presented) {
                    const TRect area = ToTRect(r);
                    CopyRects(pixels, &area, 1);
                }
            }
            complete_ = complete;
        } else {
            image_ = QImage();
        }
        update();
    }

    // The segment that holds `bits`, if one does.
    const x11::XcbSharedMemory* Segment(const std::uint32_t* bits) const {
        if (shared_ && bits == shared_->Bits()) return shared_.get();
        if (second_ && bits == second_->Bits()) return second_.get();
        return nullptr;
    }

    // The presenter of the widget's X window (made anew when Qt made a new one).
    x11::XcbPresenter& Presenter() {
        const auto native = static_cast<xcb_window_t>(winId());
        if (!presenter_ || presenter_->Window() != native) {
            if (presenter_) presenter_->AwaitTaken();
            presenter_.emplace(backend_.x11, native);
        }
        return *presenter_;
    }

    // Puts the rectangles of the form's pixels into the X window and sends
    // them without waiting: the server copies them while the loop goes on,
    // and the form's next drawing waits for that copy (BeforeDraw).
    void PutRects(const TWindowPixels& pixels, const TRect* rects, std::size_t count) {
        if (!pixels.Bits) return;
        x11::XcbPresenter& presenter = Presenter();
        const QRect all(0, 0, pixels.Width, pixels.Height);
        const x11::XcbSharedMemory* segment = Segment(last_.Bits);
        for (std::size_t i = 0; i < count; ++i) {
            presenter.Put(last_, segment, rects[i], 0, 0);
            Note(ToQRect(rects[i]) & all, all);
        }
        presenter.Flush();
    }

    void Note(const QRect& r, const QRect& all) {
        if (complete_ || r.isEmpty()) return;
        presented_ += r;
        complete_ = presented_.rectCount() == 1 && presented_.boundingRect() == all;
    }

    // Copies the rectangles of the form's pixels into the image and repaints them.
    void CopyRects(const TWindowPixels& pixels, const TRect* rects, std::size_t count) {
        if (image_.width() != pixels.Width || image_.height() != pixels.Height) {
            image_ = pixels.Width > 0 && pixels.Height > 0
                         ? QImage(pixels.Width, pixels.Height, QImage::Format_RGB32)
                         : QImage();
            presented_ = QRegion();
            complete_ = false;
        }
        if (image_.isNull() || !pixels.Bits) return;
        const QRect all = image_.rect();
        uchar* base = image_.bits();
        const qsizetype rowBytes = image_.bytesPerLine();
        for (std::size_t i = 0; i < count; ++i) {
            const QRect r = ToQRect(rects[i]) & all;
            if (r.isEmpty()) continue;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const std::uint32_t* from = pixels.Bits + static_cast<std::ptrdiff_t>(y) * pixels.Stride + r.left();
                auto* to = reinterpret_cast<std::uint32_t*>(base + y * rowBytes) + r.left();
                for (int x = 0; x < r.width(); ++x) to[x] = from[x] | 0xFF000000u;  // opaque 0xffRRGGBB
            }
            Note(r, all);
            update(r);
        }
    }

    // What the form never presented: the form repaints it.
    void AskForRepaint(const QRegion& missing) {
        for (const QRect& r : missing) {
            TEvent expose;
            expose.Kind = TEventKind::Expose;
            expose.Window = id_;
            expose.Area = ToTRect(r);
            backend_.Enqueue(expose);
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (Direct()) {
            // The server lost a part of the window: put it again from the form's pixels.
            const QRect all(0, 0, last_.Width, last_.Height);
            const QRegion wanted = event->region();
            const QRegion shown = last_.Bits ? wanted & (complete_ ? QRegion(all) : presented_) : QRegion();
            if (!shown.isEmpty()) {
                x11::XcbPresenter& presenter = Presenter();
                for (const QRect& r : shown) presenter.Put(last_, Segment(last_.Bits), ToTRect(r), 0, 0);
                presenter.Flush();
            }
            AskForRepaint(wanted - shown);
            return;
        }
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QRegion wanted = event->region();
        const QRegion shown = wanted & (complete_ ? QRegion(image_.rect()) : presented_);
        for (const QRect& r : shown) painter.drawImage(r.topLeft(), image_, r);
        // What the form never presented: black until the form repaints it.
        const QRegion missing = wanted - shown;
        for (const QRect& r : missing) painter.fillRect(r, Qt::black);
        AskForRepaint(missing);
    }

    void keyPressEvent(QKeyEvent* event) override {
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        const int key = event->key();
        // Tab alone or with Shift only moves the focus: the form never sees it.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
            return;
        TEvent down;
        down.Kind = TEventKind::KeyDown;
        down.Window = id_;
        down.Key = VirtualKey(key, modifiers);
        down.Shift = ShiftOf(modifiers, QGuiApplication::mouseButtons());
        // X reports the state before the event: a modifier's own press holds it already.
        if (key == Qt::Key_Shift) down.Shift |= ssShift;
        if (key == Qt::Key_Control) down.Shift |= ssCtrl;
        if (key == Qt::Key_Alt) down.Shift |= ssAlt;
        backend_.Enqueue(down);
    }

    void mousePressEvent(QMouseEvent* event) override {
        TEvent down;
        down.Kind = TEventKind::MouseDown;
        down.Window = id_;
        // Buttons beyond the three count as the middle one.
        down.Button = event->button() == Qt::LeftButton    ? mbLeft
                      : event->button() == Qt::RightButton ? mbRight
                                                           : mbMiddle;
        down.Shift = ShiftOf(event->modifiers(), event->buttons());
        down.X = Pixel(event->position().x());
        down.Y = Pixel(event->position().y());
        backend_.Enqueue(down);
    }

    // Qt sends the second press of a double click as a press too; nothing more to tell.
    void mouseDoubleClickEvent(QMouseEvent*) override {}

    void mouseMoveEvent(QMouseEvent* event) override {
        TEvent move;
        move.Kind = TEventKind::MouseMove;
        move.Window = id_;
        move.Shift = ShiftOf(event->modifiers(), event->buttons());
        move.X = Pixel(event->position().x());
        move.Y = Pixel(event->position().y());
        backend_.Enqueue(move);
    }

    // The window manager's close button: the form decides, from the loop.
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        backend_.closeRequests.push_back(id_);
    }

    QtBackend::Impl& backend_;
    TWindowId id_;
    bool direct_;
    bool covered_ = false;  // direct, but Qt widgets lie over the pixels
    QImage image_;                                  // the copy of the pixels Qt paints (not direct)
    std::optional<x11::XcbPresenter> presenter_;    // direct
    std::unique_ptr<x11::XcbSharedMemory> shared_;  // direct, where the server shares memory
    std::unique_ptr<x11::XcbSharedMemory> second_;  // the second segment, where the server gave one
    x11::TXcbPixels last_;                          // direct: the form's pixels last presented
    QRegion presented_;
    bool complete_ = false;  // every pixel of the window has been presented
};

}  // namespace

QtBackend::Impl::Impl(QtSession& session) : app(session.App()) {
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (auto* native = app.nativeInterface<QNativeInterface::QX11Application>()) x11 = native->connection();
    if (x11) {
        serverSaver.emplace(x11);
        stacking = std::make_unique<QtStacking>(x11, [this](TWindowId id) -> QWidget* { return Find(id); });
        app.installNativeEventFilter(this);
    }
    wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    for (QScreen* screen : QGuiApplication::screens()) WatchScreen(screen);
    QObject::connect(&app, &QGuiApplication::screenAdded, &screenWatch, [this](QScreen* screen) {
        WatchScreen(screen);
        NoteDisplayChange();
    });
    QObject::connect(&app, &QGuiApplication::screenRemoved, &screenWatch, [this](QScreen*) { NoteDisplayChange(); });
    QObject::connect(&app, &QGuiApplication::primaryScreenChanged, &screenWatch,
                     [this](QScreen*) { NoteDisplayChange(); });
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    grabRetry.setInterval(kGrabRetryMs);
    QObject::connect(&grabRetry, &QTimer::timeout, [this] { TryGrab(); });
    // The close runs from the neutral loop; a nested Qt loop (a box, the
    // prompt) that holds it back ends first.
    signalWatch = std::make_unique<SignalWatch>([this] {
        closeRequests.push_back(0);
        NestedLoops::Instance().EndAll();
    });
}

QtBackend::Impl::~Impl() {
    signalWatch.reset();
    Release();
    windows.clear();
    if (cursorBlanked) QGuiApplication::restoreOverrideCursor();
    serverSaver.reset();
    if (x11) app.removeNativeEventFilter(this);
}

CanvasWindow* QtBackend::Impl::Find(TWindowId window) const {
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : it->second.get();
}

TWindowId QtBackend::Impl::FindNative(std::uintptr_t native) const {
    for (const auto& [id, widget] : windows)
        if (widget->internalWinId() == native) return id;
    return 0;
}

bool QtBackend::Impl::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (stacking && stacking->Handle(event)) return true;
    const std::optional<x11::TClientMessage> client = x11::AsClientMessage(event);
    if (!client) return false;
    for (const auto& [atom, msg] : clientMessages) {
        if (atom != client->Type) continue;
        const TWindowId window = FindNative(client->Window);
        if (!window) return false;
        TEvent event;
        event.Kind = TEventKind::Message;
        event.Window = window;
        event.Msg = msg;
        event.WParam = client->Data[0];
        event.LParam = static_cast<std::int32_t>(client->Data[1]);
        Enqueue(event);
        return true;
    }
    return false;
}

bool QtBackend::Impl::RunCloseRequest() {
    if (closeRequests.empty()) return false;
    const TWindowId window = closeRequests.front();
    closeRequests.erase(closeRequests.begin());
    TForm* form = window ? Application.FindForm(window) : Application.MainForm();
    if (form) {
        Application.Guard([form] { form->Close(); });
    } else if (window == 0) {
        Application.Terminate();
    }
    return true;
}

void QtBackend::Impl::NoteDisplayChange() {
    const bool waiting = std::any_of(queue.begin(), queue.end(),
                                     [](const TEvent& event) { return event.Kind == TEventKind::DisplayChange; });
    if (waiting) return;
    TEvent change;
    change.Kind = TEventKind::DisplayChange;
    Enqueue(change);
}

void QtBackend::Impl::WatchScreen(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, &screenWatch, [this](const QRect&) { NoteDisplayChange(); });
}

void QtBackend::Impl::ShowPending() {
    std::vector<TWindowId> shows = std::move(pendingShows);
    pendingShows.clear();
    for (TWindowId window : shows) {
        CanvasWindow* widget = Find(window);
        auto placement = placements.find(window);
        if (widget && placement != placements.end() && placement->second.Shown) Show(*widget, placement->second);
    }
}

void QtBackend::Impl::Show(CanvasWindow& widget, const Placement& placement) {
    if (wayland && placement.Frameless) {
        if (widget.width() <= 0 || widget.height() <= 0) return;
        const QRect bounds = widget.geometry();
        QScreen* output = nullptr;
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->geometry() == bounds) output = screen;
            if (!output && screen->geometry().contains(bounds.center())) output = screen;
        }
        if (output) {
            widget.setScreen(output);
            widget.showFullScreen();
            if (placement.TakesFocus) widget.activateWindow();
            return;
        }
    }
    widget.show();
    if (x11) widget.raise();  // off X (offscreen, Wayland) a client cannot restack
    if (placement.TakesFocus) widget.activateWindow();
}

void QtBackend::Impl::TryGrab() {
    // Wayland has no global grabs (Qt grabs only for its popups there): the
    // compositor's keyboard focus and the pointer over our surfaces must do.
    if (wayland) return;
    CanvasWindow* widget = Find(capture);
    QWindow* handle = widget ? widget->windowHandle() : nullptr;
    if (handle && widget->isVisible()) {
        // QWidget's grabs route Qt's delivery, once (a second call would let
        // go of the X grab before taking it again); the QWindow calls ask X.
        if (!qtGrabs) {
            widget->grabMouse();
            widget->grabKeyboard();
            qtGrabs = true;
        }
        handle->setMouseGrabEnabled(true);
        handle->setKeyboardGrabEnabled(true);
    }
    // Off X (offscreen) grabs do not exist: only Qt's own routing stays. On X
    // another client may hold them at first, and the server ends ours when
    // the window stops being viewable: they are asked for again, for as long
    // as the capture lasts (asking for a grab this client holds changes nothing).
    if (!x11) {
        grabRetry.stop();
    } else if (!grabRetry.isActive()) {
        grabRetry.start();
    }
}

void QtBackend::Impl::Release() {
    grabRetry.stop();
    qtGrabs = false;
    if (CanvasWindow* widget = Find(capture)) {
        widget->releaseMouse();
        widget->releaseKeyboard();
        if (QWindow* handle = widget->windowHandle()) {
            handle->setMouseGrabEnabled(false);
            handle->setKeyboardGrabEnabled(false);
        }
    }
    capture = 0;
}

// ---- QtBackend ---------------------------------------------------------------------------

QtBackend::QtBackend(QtSession& session) : impl_(std::make_unique<Impl>(session)) {}

QtBackend::~QtBackend() {
    Application.BackendClosing(*this);
    if (Platform.Backend == this) Platform.Backend = nullptr;
}

void QtBackend::Enqueue(const TEvent& event) { impl_->Enqueue(event); }

void QtBackend::RequestClose(TWindowId window) { impl_->closeRequests.push_back(window); }

QWidget* QtBackend::Widget(TWindowId window) const { return impl_->Find(window); }

void QtBackend::MapClientMessage(std::string_view type, std::uint32_t msg) {
    if (!impl_->x11) return;
    const xcb_atom_t atom = x11::InternAtom(impl_->x11, type);
    if (atom != XCB_ATOM_NONE) impl_->clientMessages.emplace_back(atom, msg);
}

bool QtBackend::ScreenSaverSuspended() const { return impl_->serverSaver && impl_->serverSaver->Suspended(); }

void QtBackend::CreateWindow(TWindowId window, const TWindowInfo& info) {
    Qt::WindowFlags flags = Qt::Window;
    switch (info.BorderStyle) {
        case bsNone:
            flags |= Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint;
            break;
        case bsDialog: flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint; break;
        case bsSingle:
        case bsSizeable: break;
    }
    // Canvas windows on X are drawn straight from the form's pixels; dialogs
    // (whose Qt controls lie on the form's pixels) through Qt's painting.
    const bool direct = impl_->x11 && info.BorderStyle == bsNone;
    auto widget = std::make_unique<CanvasWindow>(*impl_, window, flags, direct);
    widget->setProperty("vantorelFixedSize", info.BorderStyle == bsSingle || info.BorderStyle == bsDialog);
    impl_->windows[window] = std::move(widget);
    impl_->placements[window] = {info.BorderStyle == bsNone, info.TakesFocus, false};
    SetWindowBounds(window, info.Bounds);
}

void QtBackend::DestroyWindow(TWindowId window) {
    auto it = impl_->windows.find(window);
    if (it == impl_->windows.end()) return;
    if (impl_->capture == window) impl_->Release();
    if (impl_->stacking) impl_->stacking->Forget(window);
    impl_->windows.erase(it);
    impl_->placements.erase(window);
    std::erase_if(impl_->queue, [window](const TEvent& event) { return event.Window == window; });
}

void QtBackend::SetWindowBounds(TWindowId window, const TRect& bounds) {
    CanvasWindow* widget = impl_->Find(window);
    if (!widget) return;
    const int width = std::max(0, bounds.Width()), height = std::max(0, bounds.Height());
    if (widget->property("vantorelFixedSize").toBool()) widget->setFixedSize(width, height);
    widget->setGeometry(bounds.Left, bounds.Top, width, height);
    // On Wayland a window shown before it had its size shows now, full screen.
    const Impl::Placement& placement = impl_->placements[window];
    if (impl_->wayland && placement.Shown) impl_->Show(*widget, placement);
}

void QtBackend::SetWindowVisible(TWindowId window, bool visible) {
    CanvasWindow* widget = impl_->Find(window);
    if (!widget) return;
    Impl::Placement& placement = impl_->placements[window];
    placement.Shown = visible;
    std::erase(impl_->pendingShows, window);
    if (visible) {
        impl_->pendingShows.push_back(window);
        if (!placement.Frameless) impl_->ShowPending();
        return;
    }
    widget->hide();
    // The X server ends the grabs of a window that is no longer viewable.
    if (impl_->capture == window) {
        impl_->Release();
        TEvent lost;
        lost.Kind = TEventKind::CaptureLost;
        impl_->Enqueue(lost);
    }
}

void QtBackend::BeforeDraw(TWindowId window, const std::uint32_t* bits) {
    if (CanvasWindow* widget = impl_->Find(window)) widget->AwaitTaken(bits);
}

TWindowSurface QtBackend::CreateSurface(TWindowId window, std::int32_t width, std::int32_t height) {
    CanvasWindow* widget = impl_->Find(window);
    return widget ? widget->Surface(width, height) : TWindowSurface{};
}

void QtBackend::UseSharedMemory(bool use) { impl_->sharedMemory = use; }

void QtBackend::Present(TWindowId window, const TWindowPixels& pixels, const TRect* rects, std::size_t count) {
    impl_->ShowPending();
    if (CanvasWindow* widget = impl_->Find(window)) widget->PresentRects(pixels, rects, count);
}

bool QtBackend::PollEvent(TEvent& event) {
    impl_->ShowPending();
    if (impl_->queue.empty() && impl_->closeRequests.empty()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    if (impl_->RunCloseRequest()) {
        event = TEvent{};  // served: an event for no window
        return true;
    }
    if (impl_->queue.empty()) return false;
    event = impl_->queue.front();
    impl_->queue.pop_front();
    return true;
}

void QtBackend::WaitUntil(TMilliseconds deadline) {
    impl_->ShowPending();
    while (impl_->queue.empty() && impl_->closeRequests.empty()) {
        const TMilliseconds now = Now();
        if (deadline <= now) break;
        if (deadline != kNoDeadline) impl_->deadline.start(static_cast<int>(std::min<TMilliseconds>(deadline - now, INT_MAX)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    impl_->deadline.stop();
}

TMilliseconds QtBackend::Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - impl_->origin)
        .count();
}

double QtBackend::RefreshInterval() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const double rate = screen ? screen->refreshRate() : 0;
    return rate >= 1.0 ? 1000.0 / rate : 0;
}

std::uintptr_t QtBackend::NativeHandle(TWindowId window) {
    CanvasWindow* widget = impl_->Find(window);
    return widget ? static_cast<std::uintptr_t>(widget->winId()) : 0;
}

std::vector<TMonitor> QtBackend::Monitors() {
    std::vector<TMonitor> monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens())
        monitors.push_back({ToTRect(screen->geometry()), screen == primary});
    if (monitors.empty()) monitors.push_back({{}, true});
    // Heads that Xinerama knows and RandR did not tell Qt.
    for (const TRect& head : x11::XineramaHeads(impl_->x11)) {
        const bool known = std::any_of(monitors.begin(), monitors.end(),
                                       [&](const TMonitor& monitor) { return monitor.BoundsRect == head; });
        if (!known) monitors.push_back({head, false});
    }
    return monitors;
}

TScreenSize QtBackend::ScreenSize() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect geometry = screen->geometry();
    return {geometry.width(), geometry.height()};
}

int QtBackend::ShowCursor(bool show) {
    impl_->cursorCount += show ? 1 : -1;
    const bool blank = impl_->cursorCount < 0;
    if (blank != impl_->cursorBlanked) {
        if (blank) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        } else {
            QGuiApplication::restoreOverrideCursor();
        }
        impl_->cursorBlanked = blank;
    }
    return impl_->cursorCount;
}

void QtBackend::SetCapture(TWindowId window) {
    impl_->ShowPending();
    if (impl_->capture && impl_->capture != window) impl_->Release();
    if (!impl_->Find(window)) return;
    impl_->capture = window;
    impl_->TryGrab();
}

void QtBackend::ReleaseCapture() { impl_->Release(); }

void QtBackend::SetTopmost(TWindowId window) {
    impl_->ShowPending();
    CanvasWindow* widget = impl_->Find(window);
    if (!widget) return;
    if (!(widget->windowFlags() & Qt::WindowStaysOnTopHint)) {
        // A change of flags makes the window anew, hidden: show it again when it was shown.
        const bool shown = widget->isVisible();
        widget->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (shown) widget->show();
    }
    if (impl_->x11) widget->raise();
    if (impl_->stacking) impl_->stacking->Keep(window);
}

void QtBackend::SetScreenSaverRunning(bool running) {
    if (impl_->serverSaver) impl_->serverSaver->Set(running);
}

}  // namespace vantorel::qt
