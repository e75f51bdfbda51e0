// Qt widgets as the views of dialog controls, the dialog window's frame,
// focus and tab order, input blocking while the form is disabled, and
// QColorDialog as the colour chooser.
#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QWidget>
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Colors.h"
#include "platform/Resources.h"
#include "platform/qt/QtBackend.h"
#include "platform/x11/XcbClientMessage.h"

namespace vantorel::qt {

namespace {

// Carries values between the form and control models and their Qt widgets, in both directions. A
// model change arrives as Update(property), which copies the current value from the model into the
// widget; a user action arrives as a Qt signal, which Impl::Post turns into a queued notification.
// The views register themselves in the maps of Impl, where focus, tab order and the
// application-wide event filter look them up. A form's view has to exist before the views of its
// controls, and a parent's before its children's, because ParentOf finds the parent widget in
// those maps.
QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QColor ToQColor(TColor color) { return QColor::fromRgb(ColorToPixel(color) | 0xFF000000u); }

// Red goes into the lowest byte and blue into the third, the reverse of QRgb: red 0x12, green 0x34
// and blue 0x56 give 0x563412. Alpha is dropped.
TColor FromQColor(const QColor& color) {
    return static_cast<TColor>(static_cast<std::uint32_t>(color.red()) | (static_cast<std::uint32_t>(color.green()) << 8) |
                               (static_cast<std::uint32_t>(color.blue()) << 16));
}

// A font of the character height (em) asked for, in the face named or its
// metric twin; the cell (with the leading) is taller.
QFont ToQFont(const TFont& font) {
    QFont qfont;
    qfont.setFamilies({ToQString(font.Name), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    qfont.setBold(font.Bold);
    qfont.setStyleStrategy(QFont::PreferAntialias);
    // Qt wants a pixel size above zero, so a height of zero or less becomes 1.
    qfont.setPixelSize(std::max(1, font.Height));
    return qfont;
}

// The dialog frame as the window manager is asked for it (_MOTIF_WM_HINTS):
// moving only (no resizing, minimising, maximising or closing) and a border
// without a title bar, so that no window manager puts caption-bar buttons or
// a window menu on it (some, openbox among them, keep every button of a title
// bar whatever the functions say). Qt's own hints leave the functions to the
// window manager when no button is asked for. The caption stays the window's
// name.
void AskForTheDialogFrame(QWidget& window) {
    // The interface is null when Qt runs on a platform other than X11; the window then keeps the
    // frame Qt gave it.
    auto* native = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!native || !native->connection()) return;
    xcb_connection_t* connection = native->connection();
    constexpr std::uint32_t kHintFunctions = 1, kHintDecorations = 2;
    constexpr std::uint32_t kFunctionMove = 4;
    constexpr std::uint32_t kDecorationBorder = 2;
    // The five fields are the flags telling which others count (1 | 2 = 3), the functions (4), the
    // decorations (2), and two more that stay zero because their flag bits are not set.
    const std::array<std::uint32_t, 5> hints = {kHintFunctions | kHintDecorations, kFunctionMove, kDecorationBorder,
                                                0, 0};
    const xcb_atom_t atom = x11::InternAtom(connection, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE) return;
    // winId() creates the native window if there is none yet, so the property has a window to go
    // on. Replace mode overwrites hints already set there, and the atom is both the name and the
    // type of the property.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom, atom, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    // Without the flush the request could wait in the connection's output buffer.
    xcb_flush(connection);
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// A glyph picture of the built-in resources: `count` states side by side,
// the bottom-left pixel's colour transparent.
QIcon GlyphIcon(const std::string& name, int count) {
    const auto bytes = FindResource(name);
    // A missing resource gives an empty icon, as does one that cannot be read as a BMP below.
    if (bytes.empty()) return {};
    QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
    if (image.isNull()) return {};
    // One fixed 32-bit format lets the loop read each scan line as QRgb values and gives the
    // pixels an alpha to clear.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Taken before the loop, which clears this very pixel along with the others of its colour.
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] == transparent) row[x] = 0;
    }
    // An image 32 pixels wide with a count of 2 gives a width of 16: columns 0 to 15 are the
    // normal picture and 16 to 31 the disabled one. A count below 1 is taken as 1, and states
    // after the second are not used.
    const int width = image.width() / std::max(1, count);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image.copy(0, 0, width, image.height())), QIcon::Normal);
    if (count > 1)
        icon.addPixmap(QPixmap::fromImage(image.copy(width, 0, width, image.height())), QIcon::Disabled);
    return icon;
}

// A raised panel in its own colour with its caption in the middle, under its children.
class PanelFrame final : public QFrame {
public:
    explicit PanelFrame(QWidget* parent) : QFrame(parent) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
        // The fill uses the palette's Window colour, which is the role PanelView sets for the
        // panel's own colour.
        setAutoFillBackground(true);
    }
    QString caption;

protected:
    // The frame is drawn first and the caption over it. Child widgets are painted after their
    // parent, so they cover the caption where they overlap it.
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.drawText(rect(), Qt::AlignCenter, caption);
    }
};

}  // namespace

// ---- the backend's state -----------------------------------------------------------

struct QtDialogs::Impl final : public QObject {
    explicit Impl(QtBackend& backend);
    ~Impl() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Only queues the notification, so a signal handler returns to Qt before the control's
    // reaction runs. The value's meaning depends on the code: a page or item index, a scroll
    // position, or 1 and 0 for a check box.
    void Post(const TWinControl& control, TNotifyCode code, std::int32_t value = 0) {
        backend.Enqueue(NotificationEvent(control, code, value));
    }
    QWidget* ParentOf(const TWinControl& control) const;
    TWinControl* ControlAt(QWidget* widget) const;
    void ApplyTabOrder(const TDialogForm& form) const;
    void FocusActive(const TDialogForm& form) const;

    QtBackend& backend;
    std::map<const TWinControl*, QWidget*> widgets;  // control -> its widget (a sheet: its page)
    // The reverse of widgets, used to get from a Qt widget back to its control. ControlView adds
    // to both maps when it is built and takes its entries out when it is destroyed.
    std::map<const QWidget*, TWinControl*> controls;
    std::map<const TDialogForm*, QWidget*> windows;
    // The reverse of windows; the event filter uses it to tell a form's window from other widgets
    // being shown.
    std::map<const QWidget*, TDialogForm*> forms;
    std::set<const QWidget*> inert;  // windows of disabled forms
};

QtDialogs::Impl::Impl(QtBackend& owner) : backend(owner) {
    // The classic look of the dialogs (and of the message boxes).
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) QApplication::setStyle(classic);
    // Installed on the application, the filter sees the events of its objects before they do, so
    // one filter serves the windows of all forms and the widgets inside them.
    qApp->installEventFilter(this);
    // The focus may land on an inner part of a control's widget, so ControlAt searches upwards
    // from it. It gives nullptr when the focus leaves the application, and nothing is posted then,
    // nor for a control that is no tab stop.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        TWinControl* control = ControlAt(now);
        if (control && control->TabStop()) Post(*control, TNotifyCode::Focus);
    });
}

// Removed while the maps that the filter reads still exist.
QtDialogs::Impl::~Impl() { qApp->removeEventFilter(this); }

// A control with a parent goes on that parent's widget, one without on the form's window. The
// result is nullptr when that view is not registered, and a Qt widget built with a null parent
// would be a window of its own.
QWidget* QtDialogs::Impl::ParentOf(const TWinControl& control) const {
    if (control.Parent()) {
        auto it = widgets.find(control.Parent());
        return it == widgets.end() ? nullptr : it->second;
    }
    auto it = windows.find(&control.Form());
    return it == windows.end() ? nullptr : it->second;
}

TWinControl* QtDialogs::Impl::ControlAt(QWidget* widget) const {
    for (; widget; widget = widget->parentWidget()) {
        auto it = controls.find(widget);
        if (it != controls.end()) return it->second;
        // The window itself has been looked up by now; going further would pass from a popup or
        // dialog into the window that owns it.
        if (widget->isWindow()) break;
    }
    return nullptr;
}

// Links neighbours in pairs: a chain A, B, C gives (A, B) and then (B, C). A control without a
// widget is skipped, so that the ones on either side of it are linked directly.
void QtDialogs::Impl::ApplyTabOrder(const TDialogForm& form) const {
    QWidget* previous = nullptr;
    for (const TWinControl* control : form.TabChain(true)) {
        auto it = widgets.find(control);
        if (it == widgets.end()) continue;
        if (previous) QWidget::setTabOrder(previous, it->second);
        previous = it->second;
    }
}

// Does nothing when the form has no active control or that control has no widget yet. The Show
// event calls this again, by which time the controls' views may have been made.
void QtDialogs::Impl::FocusActive(const TDialogForm& form) const {
    const TWinControl* active = form.ActiveControl();
    auto it = active ? widgets.find(active) : widgets.end();
    if (it != widgets.end()) it->second->setFocus(Qt::OtherFocusReason);
}

// Returning true swallows an event, false lets it go on to its receiver. The application's filter
// also sees objects that are not widgets, and these are passed over before the cast.
bool QtDialogs::Impl::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::Show:
            // Done at each show, since the native window, and with it the frame property, may be
            // new, and controls may have been added since the last one.
            if (auto it = forms.find(widget); it != forms.end()) {
                AskForTheDialogFrame(*widget);
                ApplyTabOrder(*it->second);
                FocusActive(*it->second);
            }
            return false;
        // Swallowed when the widget's top-level window is in inert, which covers children at any
        // depth. ShortcutOverride comes ahead of a key press and lets a widget claim the key, so
        // it is held back as well.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ShortcutOverride:
            // A disabled form takes no input; its widgets look as they were.
            return inert.contains(widget->window());
        default:
            return false;
    }
}

namespace {

// The window of a dialog form: the form's own window from the backend, given
// the dialog frame, the caption and the font.
class FormView final : public IControlView {
public:
    // The window comes from the backend by the form's handle. When there is none, the view
    // registers nothing and its updates do nothing.
    FormView(QtDialogs::Impl& impl, TDialogForm& form) : impl_(impl), form_(form) {
        window_ = impl.backend.Widget(form.Handle());
        if (!window_) return;
        // Changing the flags of a visible window hides it, so this belongs before the form is
        // shown.
        window_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::MSWindowsFixedSizeDialogHint);
        // The form's controls take the focus, never its window.
        window_->setFocusPolicy(Qt::NoFocus);
        impl.windows[&form] = window_;
        impl.forms[window_] = &form;
        // The form view fetches its first values itself, unlike the control views, whose
        // constructors leave the model's properties to later Update calls.
        for (TControlProperty p : {TControlProperty::Caption, TControlProperty::Font, TControlProperty::Color})
            Update(p);
    }
    // Takes the form out of the maps but does not delete the window, which came from the backend.
    ~FormView() override {
        impl_.windows.erase(&form_);
        if (window_) {
            impl_.forms.erase(window_);
            impl_.inert.erase(window_);
        }
    }

    void Update(TControlProperty property) override {
        if (!window_) return;
        switch (property) {
            case TControlProperty::Caption: window_->setWindowTitle(ToQString(form_.Caption())); break;
            case TControlProperty::Font: window_->setFont(ToQFont(form_.Font())); break;
            // Child widgets inherit the palette, so labels fill with the form's colour, while
            // buttons keep the standard face colour through the separate Button role.
            case TControlProperty::Color: {
                QPalette palette = window_->palette();
                palette.setColor(QPalette::Window, ToQColor(form_.Color()));
                palette.setColor(QPalette::Button, ToQColor(clBtnFace));
                window_->setPalette(palette);
                break;
            }
            // The window is not disabled through Qt, which would grey its widgets; it is only
            // listed for the event filter.
            case TControlProperty::Enabled:
                if (form_.Enabled())
                    impl_.inert.erase(window_);
                else
                    impl_.inert.insert(window_);
                break;
            case TControlProperty::TabOrder: impl_.ApplyTabOrder(form_); break;
            // The window is raised and activated before the focus is given, because a widget in an
            // inactive window gets the keyboard only once that window is active.
            case TControlProperty::Focus:
                window_->raise();
                window_->activateWindow();
                impl_.FocusActive(form_);
                break;
            default: break;
        }
    }

private:
    QtDialogs::Impl& impl_;
    TDialogForm& form_;
    // Turns null by itself when the window is destroyed elsewhere, which the checks in Update and
    // the destructor rely on.
    QPointer<QWidget> window_;
};

// What every control's widget does: it is registered with the backend under
// its control, placed, shown or hidden, enabled and given its font. One class
// below a control kind adds what that kind shows.
class ControlView : public IControlView {
public:
    // The entries go before the widget does, so that ControlAt cannot find this control while its
    // widget is being destroyed. The pointer is already null if Qt deleted the widget together
    // with its parent widget, and then there is nothing left to delete.
    ~ControlView() override {
        impl_.widgets.erase(&control_);
        if (!widget_) return;
        impl_.controls.erase(widget_);
        delete widget_.data();
    }
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    // Copies one property from the model to the widget. Derived views handle their own properties
    // and pass the rest here; a property not listed is ignored.
    void Update(TControlProperty property) override {
        if (!widget_) return;
        switch (property) {
            case TControlProperty::Bounds: widget_->setGeometry(ToQRect(control_.BoundsRect())); break;
            case TControlProperty::Visible: widget_->setVisible(control_.Visible()); break;
            case TControlProperty::Enabled: widget_->setEnabled(control_.Enabled()); break;
            case TControlProperty::Font: widget_->setFont(ToQFont(control_.Font())); break;
            default: break;
        }
    }

protected:
    // Needs a widget that is not null and takes over its deletion. The view keeps references to
    // impl and control, so both have to outlive it.
    ControlView(QtDialogs::Impl& impl, TWinControl& control, QWidget* widget)
        : impl_(impl), control_(control), widget_(widget) {
        widget_->setObjectName(ToQString(control.Name));
        impl.widgets[&control] = widget_;
        impl.controls[widget_] = &control;
    }
    void Post(TNotifyCode code, std::int32_t value = 0) const { impl_.Post(control_, code, value); }

    QtDialogs::Impl& impl_;
    TWinControl& control_;
    QPointer<QWidget> widget_;
};

// The view of one control class `M` as a widget of class `W`.
template <class M, class W>
class KindView : public ControlView {
public:
    using Model = M;

protected:
    KindView(QtDialogs::Impl& impl, M& model, W* widget) : ControlView(impl, model, widget), model_(model) {}
    // The cast holds because the constructor accepts nothing but a W. The result is null once the
    // widget is gone, so callers test widget_ first.
    W* Widget() const { return static_cast<W*>(widget_.data()); }
    M& model_;
};

class PageControlView final : public KindView<TPageControl, QTabWidget> {
public:
    PageControlView(QtDialogs::Impl& impl, TPageControl& pages)
        : KindView(impl, pages, new QTabWidget(impl.ParentOf(pages))) {
        // The widget is both sender and context, so the connection ends with it and the captured
        // view is not called afterwards.
        QObject::connect(Widget(), &QTabWidget::currentChanged, Widget(),
                         [this](int index) { Post(TNotifyCode::PageChange, index); });
    }
    void Update(TControlProperty property) override {
        if (property != TControlProperty::ActivePage || !widget_) return ControlView::Update(property);
        const TTabSheet* page = model_.ActivePage();
        auto it = page ? impl_.widgets.find(page) : impl_.widgets.end();
        // setCurrentWidget emits currentChanged; unblocked, a page set by the program would be
        // posted back as a PageChange. With no active page, or one without a view, the current tab
        // stays.
        const QSignalBlocker quiet(Widget());
        if (it != impl_.widgets.end()) Widget()->setCurrentWidget(it->second);
    }
};

// A page of the tab widget: placed and shown by its page control.
class TabSheetView final : public KindView<TTabSheet, QWidget> {
public:
    // Built without a parent, since insertTab puts the page under the tab widget.
    TabSheetView(QtDialogs::Impl& impl, TTabSheet& sheet) : KindView(impl, sheet, new QWidget()) {
        widget_->setAutoFillBackground(false);
        if (QTabWidget* tabs = Tabs()) {
            // The first page inserted becomes current, which would otherwise post a PageChange.
            const QSignalBlocker quiet(tabs);
            // An index past the end appends the page: index 2 with one tab present puts it second.
            // The tab has no text until the Caption update.
            tabs->insertTab(sheet.PageIndex(), widget_, QString());
        }
    }
    // removeTab takes the page out without deleting it; the base destructor deletes it afterwards.
    // Signals are blocked because removing the current page selects another.
    ~TabSheetView() override {
        if (QTabWidget* tabs = widget_ ? Tabs() : nullptr) {
            const QSignalBlocker quiet(tabs);
            tabs->removeTab(tabs->indexOf(widget_));
        }
    }
    void Update(TControlProperty property) override {
        switch (property) {
            // Ignored, because moving or showing a page from here would work against the tab
            // widget, which lays its pages out and shows one at a time.
            case TControlProperty::Bounds:
            case TControlProperty::Visible: break;
            case TControlProperty::Caption:
                if (QTabWidget* tabs = widget_ ? Tabs() : nullptr)
                    tabs->setTabText(tabs->indexOf(widget_), ToQString(model_.Caption()));
                break;
            default: ControlView::Update(property);
        }
    }

private:
    // Gives nullptr when the parent has no widget or its widget is not a QTabWidget, so callers
    // test the result.
    QTabWidget* Tabs() const { return qobject_cast<QTabWidget*>(impl_.ParentOf(control_)); }
};

class ScrollBarView final : public KindView<TScrollBar, QScrollBar> {
public:
    ScrollBarView(QtDialogs::Impl& impl, TScrollBar& bar)
        : KindView(impl, bar, new QScrollBar(Qt::Horizontal, impl.ParentOf(bar))) {
        Widget()->setInvertedControls(false);
        // A bar takes the focus by Tab and by a click, and then follows the arrow keys.
        Widget()->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(Widget(), &QScrollBar::valueChanged, Widget(),
                         [this](int value) { Post(TNotifyCode::Scroll, value); });
    }
    void Update(TControlProperty property) override {
        if (!widget_) return;
        // Covers the whole update, since setRange can also change the value, by clamping it, and
        // emit valueChanged.
        const QSignalBlocker quiet(Widget());
        switch (property) {
            // The range is set before the value because setValue clamps to the current range:
            // going from 0..10 to 0..100 with position 50, the other order would leave the bar at
            // 10.
            case TControlProperty::Range:
                Widget()->setRange(model_.Min(), model_.Max());
                Widget()->setSingleStep(model_.SmallChange());
                Widget()->setPageStep(model_.LargeChange());
                Widget()->setValue(model_.Position());
                break;
            case TControlProperty::Position: Widget()->setValue(model_.Position()); break;
            default: ControlView::Update(property);
        }
    }
};

class EditView final : public KindView<TEdit, QLineEdit> {
public:
    EditView(QtDialogs::Impl& impl, TEdit& edit) : KindView(impl, edit, new QLineEdit(impl.ParentOf(edit))) {
        // textEdited is emitted for the user's typing but not for setText, so Update needs no
        // signal blocker. The notification carries no text; EditText reads it from the widget.
        QObject::connect(Widget(), &QLineEdit::textEdited, Widget(),
                         [this](const QString&) { Post(TNotifyCode::TextEdit); });
    }
    std::string EditText() const override { return widget_ ? Widget()->text().toStdString() : std::string(); }
    void Update(TControlProperty property) override {
        if (!widget_) return;
        switch (property) {
            case TControlProperty::Caption: {
                const QString text = ToQString(model_.Text());
                // setText moves the cursor to the end and drops the selection and the undo
                // history, so an equal text is left alone.
                if (Widget()->text() != text) Widget()->setText(text);
                break;
            }
            case TControlProperty::ReadOnly: Widget()->setReadOnly(model_.ReadOnly()); break;
            default: ControlView::Update(property);
        }
    }
};

class ComboBoxView final : public KindView<TComboBox, QComboBox> {
public:
    ComboBoxView(QtDialogs::Impl& impl, TComboBox& list) : KindView(impl, list, new QComboBox(impl.ParentOf(list))) {
        // Comes first because the completer belongs to the line edit that this creates. NoInsert
        // keeps typed text from being added to the list.
        Widget()->setEditable(true);
        Widget()->setInsertPolicy(QComboBox::NoInsert);
        Widget()->setCompleter(nullptr);
        Widget()->setMaxVisibleItems(8);
        // activated reports a choice by the user, even of the item already chosen, and not an
        // index set by the program.
        QObject::connect(Widget(), &QComboBox::activated, Widget(), [this](int index) { Post(TNotifyCode::Select, index); });
    }
    void Update(TControlProperty property) override {
        if (!widget_) return;
        const QSignalBlocker quiet(Widget());
        switch (property) {
            // Clearing and refilling alters the current index and the edit text, since the first
            // item added to an empty list becomes current, so both are restored from the model
            // afterwards.
            case TControlProperty::Items:
                Widget()->clear();
                for (const std::string& item : model_.Items()) Widget()->addItem(ToQString(item));
                ShowItemIndex();
                break;
            case TControlProperty::ItemIndex: ShowItemIndex(); break;
            default: ControlView::Update(property);
        }
    }

private:
    // The order matters: setCurrentIndex writes the item's text into the edit field, and
    // setEditText then puts the model's text there, which may match no item.
    void ShowItemIndex() {
        Widget()->setCurrentIndex(model_.ItemIndex());
        Widget()->setEditText(ToQString(model_.Text()));
    }
};

class CheckBoxView final : public KindView<TCheckBox, QCheckBox> {
public:
    CheckBoxView(QtDialogs::Impl& impl, TCheckBox& box) : KindView(impl, box, new QCheckBox(impl.ParentOf(box))) {
        // clicked comes after the box has changed, so checked is the new state. setChecked does
        // not emit it.
        QObject::connect(Widget(), &QCheckBox::clicked, Widget(),
                         [this](bool checked) { Post(TNotifyCode::Toggle, checked ? 1 : 0); });
    }
    void Update(TControlProperty property) override {
        if (!widget_) return;
        switch (property) {
            case TControlProperty::Caption: Widget()->setText(ToQString(model_.Caption())); break;
            case TControlProperty::Checked: {
                const QSignalBlocker quiet(Widget());
                Widget()->setChecked(model_.Checked());
                break;
            }
            default: ControlView::Update(property);
        }
    }
};

class PanelView final : public KindView<TPanel, PanelFrame> {
public:
    PanelView(QtDialogs::Impl& impl, TPanel& panel) : KindView(impl, panel, new PanelFrame(impl.ParentOf(panel))) {}
    void Update(TControlProperty property) override {
        if (!widget_) return;
        switch (property) {
            case TControlProperty::Caption:
                // The caption is a plain member of the frame, so the repaint has to be asked for.
                Widget()->caption = ToQString(model_.Caption());
                Widget()->update();
                break;
            case TControlProperty::Color: {
                QPalette palette = Widget()->palette();
                palette.setColor(QPalette::Window, ToQColor(model_.Color()));
                Widget()->setPalette(palette);
                break;
            }
            default: ControlView::Update(property);
        }
    }
};

// A push button, and the base of the bitmap button.
template <class M>
class PushButtonView : public KindView<M, QPushButton> {
public:
    PushButtonView(QtDialogs::Impl& impl, M& button) : KindView<M, QPushButton>(impl, button, new QPushButton(impl.ParentOf(button))) {
        // Keeps a button from acting as the default merely because it has the focus; the Default
        // property decides that.
        this->Widget()->setAutoDefault(false);
        this->Widget()->setIconSize(QSize(16, 16));
        // The base class depends on M, so its members are found only through this->.
        QObject::connect(this->Widget(), &QPushButton::clicked, this->Widget(), [this] { this->Post(TNotifyCode::Click); });
    }
    void Update(TControlProperty property) override {
        if (!this->widget_) return;
        switch (property) {
            case TControlProperty::Caption: this->Widget()->setText(ToQString(this->model_.Caption())); break;
            case TControlProperty::Default: this->Widget()->setDefault(this->model_.Default()); break;
            default: ControlView::Update(property);
        }
    }
};

using ButtonView = PushButtonView<TButton>;

class BitBtnView final : public PushButtonView<TBitBtn> {
public:
    using PushButtonView::PushButtonView;
    void Update(TControlProperty property) override {
        // Once the widget is gone, a Glyph update falls through to the base, which returns at
        // once. An empty icon from GlyphIcon removes the picture shown before.
        if (property == TControlProperty::Glyph && widget_)
            Widget()->setIcon(GlyphIcon(model_.Glyph(), model_.NumGlyphs()));
        else
            PushButtonView::Update(property);
    }
};

class LabelView final : public KindView<TDialogLabel, QLabel> {
public:
    LabelView(QtDialogs::Impl& impl, TDialogLabel& label) : KindView(impl, label, new QLabel(impl.ParentOf(label))) {
        // Opaque in its parent's colour: what lies under it (a panel's caption) does not show.
        Widget()->setAutoFillBackground(true);
    }
    void Update(TControlProperty property) override {
        if (!widget_) return;
        switch (property) {
            // A QFont holds no colour, so the text colour of the model's font goes into the
            // palette separately.
            case TControlProperty::Font: {
                ControlView::Update(property);
                QPalette palette = Widget()->palette();
                palette.setColor(QPalette::WindowText, ToQColor(model_.Font().Color));
                Widget()->setPalette(palette);
                break;
            }
            case TControlProperty::Caption: Widget()->setText(ToQString(model_.Caption())); break;
            case TControlProperty::WordWrap: Widget()->setWordWrap(model_.WordWrap()); break;
            // Anything other than centred or right-justified is set to the left; the text starts
            // at the top in each case.
            case TControlProperty::Alignment: {
                const TAlignment alignment = model_.Alignment();
                const Qt::Alignment horizontal = alignment == taCenter         ? Qt::AlignHCenter
                                                 : alignment == taRightJustify ? Qt::AlignRight
                                                                               : Qt::AlignLeft;
                Widget()->setAlignment(horizontal | Qt::AlignTop);
                break;
            }
            default: ControlView::Update(property);
        }
    }
};

// The view class of each control kind, in TControlKind's order.
using Views = std::tuple<PageControlView, TabSheetView, ScrollBarView, EditView, ComboBoxView, CheckBoxView,
                         PanelView, ButtonView, BitBtnView, LabelView>;

}  // namespace

// ---- the widget backend --------------------------------------------------------------

QtDialogs::QtDialogs(QtBackend& backend) : impl_(std::make_unique<Impl>(backend)) {}

// Views hold references to Impl and use its maps in their destructors, so they have to be
// destroyed before this object.
QtDialogs::~QtDialogs() = default;

std::unique_ptr<IControlView> QtDialogs::CreateFormView(TDialogForm& form) {
    return std::make_unique<FormView>(*impl_, form);
}

// The control's form, and its parent if it has one, need their views by now, as the widget is
// created under what ParentOf returns.
std::unique_ptr<IControlView> QtDialogs::CreateView(TWinControl& control) {
    return MakeControlView<Views>(*impl_, control);
}

// Blocks in the dialog's own event loop until it is closed; cancelling gives no value. The dialog
// is a window of its own and not listed in inert, so it takes input even while the form is
// disabled.
std::optional<TColor> QtDialogs::ChooseColor(TColor start) {
    QColorDialog dialog(ToQColor(start), QApplication::activeWindow());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setObjectName(QStringLiteral("vantorelColorDialog"));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return FromQColor(dialog.currentColor());
}

// The path is converted between the file system's encoding and Qt's strings on the way in and out.
// Cancelling, or an empty selection, gives no value.
std::optional<std::string> QtDialogs::ChooseFolder(const std::string& start) {
    QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Pictures"), QFile::decodeName(start.c_str()));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setObjectName(QStringLiteral("vantorelFolderDialog"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

// The widget belongs to the control's view, so the pointer is good only while that view exists.
QWidget* QtDialogs::WidgetOf(const TWinControl& control) const {
    auto it = impl_->widgets.find(&control);
    return it == impl_->widgets.end() ? nullptr : it->second;
}

}  // namespace vantorel::qt
