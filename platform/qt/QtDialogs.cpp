// Qt widgets as the views of dialog controls, the dialog window's frame,
// focus and tab order, input blocking while the form is disabled, and
// QColorDialog as the colour chooser.
#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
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
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Colors.h"
#include "platform/Resources.h"
#include "platform/qt/QtBackend.h"

namespace vantorel::qt {

namespace {

QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QColor ToQColor(TColor color) { return QColor::fromRgb(ColorToPixel(color) | 0xFF000000u); }

TColor FromQColor(const QColor& color) {
    return static_cast<TColor>(static_cast<std::uint32_t>(color.red()) | (static_cast<std::uint32_t>(color.green()) << 8) |
                               (static_cast<std::uint32_t>(color.blue()) << 16));
}

// A font whose character cell (ascent + descent) is at most the cell height
// asked for, in the face named or its metric twin.
QFont ToQFont(const TFont& font) {
    QFont qfont;
    qfont.setFamilies({ToQString(font.Name), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    qfont.setBold(font.Bold);
    qfont.setStyleStrategy(QFont::PreferAntialias);
    int pixels = std::max(1, font.Height);
    for (; pixels > 1; --pixels) {
        qfont.setPixelSize(pixels);
        if (QFontMetrics(qfont).height() <= font.Height) break;
    }
    qfont.setPixelSize(pixels);
    return qfont;
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// A glyph picture of the built-in resources: `count` states side by side,
// the bottom-left pixel's colour transparent.
QIcon GlyphIcon(const std::string& name, int count) {
    const auto bytes = FindResource(name);
    if (bytes.empty()) return {};
    QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
    if (image.isNull()) return {};
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] == transparent) row[x] = 0;
    }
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
        setAutoFillBackground(true);
    }
    QString caption;

protected:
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
    void Post(const TWinControl& control, TNotifyCode code, std::int32_t value = 0) {
        backend.Enqueue(NotificationEvent(control, code, value));
    }
    QWidget* ParentOf(const TWinControl& control) const;
    TWinControl* ControlAt(QWidget* widget) const;
    void ApplyTabOrder(const TDialogForm& form) const;
    void FocusActive(const TDialogForm& form) const;

    QtBackend& backend;
    std::map<const TWinControl*, QWidget*> widgets;  // control -> its widget (a sheet: its page)
    std::map<const QWidget*, TWinControl*> controls;
    std::map<const TDialogForm*, QWidget*> windows;
    std::map<const QWidget*, TDialogForm*> forms;
    std::set<const QWidget*> inert;  // windows of disabled forms
};

QtDialogs::Impl::Impl(QtBackend& owner) : backend(owner) {
    // The classic look of the dialogs (and of the message boxes).
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) QApplication::setStyle(classic);
    qApp->installEventFilter(this);
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        TWinControl* control = ControlAt(now);
        if (control && control->TabStop()) Post(*control, TNotifyCode::Focus);
    });
}

QtDialogs::Impl::~Impl() { qApp->removeEventFilter(this); }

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
        if (widget->isWindow()) break;
    }
    return nullptr;
}

void QtDialogs::Impl::ApplyTabOrder(const TDialogForm& form) const {
    QWidget* previous = nullptr;
    for (const TWinControl* control : form.TabChain(true)) {
        auto it = widgets.find(control);
        if (it == widgets.end()) continue;
        if (previous) QWidget::setTabOrder(previous, it->second);
        previous = it->second;
    }
}

void QtDialogs::Impl::FocusActive(const TDialogForm& form) const {
    const TWinControl* active = form.ActiveControl();
    auto it = active ? widgets.find(active) : widgets.end();
    if (it != widgets.end()) it->second->setFocus(Qt::OtherFocusReason);
}

bool QtDialogs::Impl::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::Show:
            if (auto it = forms.find(widget); it != forms.end()) {
                ApplyTabOrder(*it->second);
                FocusActive(*it->second);
            }
            return false;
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
    FormView(QtDialogs::Impl& impl, TDialogForm& form) : impl_(impl), form_(form) {
        window_ = impl.backend.Widget(form.Handle());
        if (!window_) return;
        window_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::MSWindowsFixedSizeDialogHint);
        // The form's controls take the focus, never its window.
        window_->setFocusPolicy(Qt::NoFocus);
        impl.windows[&form] = window_;
        impl.forms[window_] = &form;
        for (TControlProperty p : {TControlProperty::Caption, TControlProperty::Font, TControlProperty::Color})
            Update(p);
    }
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
            case TControlProperty::Color: {
                QPalette palette = window_->palette();
                palette.setColor(QPalette::Window, ToQColor(form_.Color()));
                palette.setColor(QPalette::Button, ToQColor(clBtnFace));
                window_->setPalette(palette);
                break;
            }
            case TControlProperty::Enabled:
                if (form_.Enabled())
                    impl_.inert.erase(window_);
                else
                    impl_.inert.insert(window_);
                break;
            case TControlProperty::TabOrder: impl_.ApplyTabOrder(form_); break;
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
    QPointer<QWidget> window_;
};

// The widget of one control.
class ControlView final : public IControlView {
public:
    ControlView(QtDialogs::Impl& impl, TWinControl& control) : impl_(impl), control_(control) {
        QWidget* parent = impl.ParentOf(control);
        switch (control.Kind()) {
            case TControlKind::PageControl: {
                auto* tabs = new QTabWidget(parent);
                QObject::connect(tabs, &QTabWidget::currentChanged, tabs,
                                 [this](int index) { impl_.Post(control_, TNotifyCode::PageChange, index); });
                widget_ = tabs;
                break;
            }
            case TControlKind::TabSheet: {
                auto* page = new QWidget();
                page->setAutoFillBackground(false);
                widget_ = page;
                if (auto* tabs = qobject_cast<QTabWidget*>(parent)) {
                    const QSignalBlocker quiet(tabs);
                    tabs->insertTab(static_cast<TTabSheet&>(control).PageIndex(), page, QString());
                }
                break;
            }
            case TControlKind::ScrollBar: {
                auto* bar = new QScrollBar(Qt::Horizontal, parent);
                bar->setInvertedControls(false);
                QObject::connect(bar, &QScrollBar::valueChanged, bar,
                                 [this](int value) { impl_.Post(control_, TNotifyCode::Scroll, value); });
                widget_ = bar;
                break;
            }
            case TControlKind::Edit: {
                auto* edit = new QLineEdit(parent);
                QObject::connect(edit, &QLineEdit::textEdited, edit,
                                 [this](const QString&) { impl_.Post(control_, TNotifyCode::TextEdit); });
                widget_ = edit;
                break;
            }
            case TControlKind::ComboBox: {
                auto* combo = new QComboBox(parent);
                combo->setEditable(true);
                combo->setInsertPolicy(QComboBox::NoInsert);
                combo->setCompleter(nullptr);
                combo->setMaxVisibleItems(8);
                QObject::connect(combo, &QComboBox::activated, combo,
                                 [this](int index) { impl_.Post(control_, TNotifyCode::Select, index); });
                widget_ = combo;
                break;
            }
            case TControlKind::CheckBox: {
                auto* box = new QCheckBox(parent);
                QObject::connect(box, &QCheckBox::clicked, box,
                                 [this](bool checked) { impl_.Post(control_, TNotifyCode::Toggle, checked ? 1 : 0); });
                widget_ = box;
                break;
            }
            case TControlKind::Panel: widget_ = new PanelFrame(parent); break;
            case TControlKind::Button:
            case TControlKind::BitBtn: {
                auto* button = new QPushButton(parent);
                button->setAutoDefault(false);
                button->setIconSize(QSize(16, 16));
                QObject::connect(button, &QPushButton::clicked, button,
                                 [this] { impl_.Post(control_, TNotifyCode::Click); });
                widget_ = button;
                break;
            }
            case TControlKind::Label: {
                auto* label = new QLabel(parent);
                // Opaque in its parent's colour: what lies under it (a panel's caption) does not show.
                label->setAutoFillBackground(true);
                widget_ = label;
                break;
            }
        }
        widget_->setObjectName(ToQString(control.Name));
        impl.widgets[&control] = widget_;
        impl.controls[widget_] = &control;
        for (TControlProperty p :
             {TControlProperty::Bounds, TControlProperty::Font, TControlProperty::Caption, TControlProperty::Color,
              TControlProperty::Range, TControlProperty::Position, TControlProperty::Items, TControlProperty::ItemIndex,
              TControlProperty::Checked, TControlProperty::ReadOnly, TControlProperty::Glyph, TControlProperty::Default,
              TControlProperty::WordWrap, TControlProperty::Alignment, TControlProperty::Enabled, TControlProperty::ActivePage,
              TControlProperty::Visible})
            Update(p);
    }

    ~ControlView() override {
        impl_.widgets.erase(&control_);
        if (!widget_) return;
        impl_.controls.erase(widget_);
        if (control_.Kind() == TControlKind::TabSheet) {
            if (auto* tabs = qobject_cast<QTabWidget*>(impl_.ParentOf(control_))) {
                const QSignalBlocker quiet(tabs);
                tabs->removeTab(tabs->indexOf(widget_));
            }
        }
        delete widget_.data();
    }

    std::string EditText() const override {
        auto* edit = qobject_cast<QLineEdit*>(widget_.data());
        return edit ? edit->text().toStdString() : std::string();
    }

    void Update(TControlProperty property) override {
        if (!widget_) return;
        switch (property) {
            case TControlProperty::Bounds:
                if (control_.Kind() != TControlKind::TabSheet) widget_->setGeometry(ToQRect(control_.BoundsRect()));
                break;
            case TControlProperty::Visible:
                if (control_.Kind() != TControlKind::TabSheet) widget_->setVisible(control_.Visible());
                break;
            case TControlProperty::Enabled: widget_->setEnabled(control_.Enabled()); break;
            case TControlProperty::Font: {
                widget_->setFont(ToQFont(control_.Font()));
                if (control_.Kind() == TControlKind::Label) {
                    QPalette palette = widget_->palette();
                    palette.setColor(QPalette::WindowText, ToQColor(control_.Font().Color));
                    widget_->setPalette(palette);
                }
                break;
            }
            case TControlProperty::Caption: ShowCaption(); break;
            case TControlProperty::Color:
                if (auto* panel = dynamic_cast<PanelFrame*>(widget_.data())) {
                    QPalette palette = panel->palette();
                    palette.setColor(QPalette::Window, ToQColor(static_cast<TPanel&>(control_).Color()));
                    panel->setPalette(palette);
                }
                break;
            case TControlProperty::Range:
                if (auto* bar = qobject_cast<QScrollBar*>(widget_.data())) {
                    auto& model = static_cast<TScrollBar&>(control_);
                    const QSignalBlocker quiet(bar);
                    bar->setRange(model.Min(), model.Max());
                    bar->setSingleStep(model.SmallChange());
                    bar->setPageStep(model.LargeChange());
                    bar->setValue(model.Position());
                }
                break;
            case TControlProperty::Position:
                if (auto* bar = qobject_cast<QScrollBar*>(widget_.data())) {
                    const QSignalBlocker quiet(bar);
                    bar->setValue(static_cast<TScrollBar&>(control_).Position());
                }
                break;
            case TControlProperty::Items:
                if (auto* combo = qobject_cast<QComboBox*>(widget_.data())) {
                    const QSignalBlocker quiet(combo);
                    combo->clear();
                    for (const std::string& item : static_cast<TComboBox&>(control_).Items())
                        combo->addItem(ToQString(item));
                    ShowItemIndex(*combo);
                }
                break;
            case TControlProperty::ItemIndex:
                if (auto* combo = qobject_cast<QComboBox*>(widget_.data())) ShowItemIndex(*combo);
                break;
            case TControlProperty::Checked:
                if (auto* box = qobject_cast<QCheckBox*>(widget_.data())) {
                    const QSignalBlocker quiet(box);
                    box->setChecked(static_cast<TCheckBox&>(control_).Checked());
                }
                break;
            case TControlProperty::ReadOnly:
                if (auto* edit = qobject_cast<QLineEdit*>(widget_.data()))
                    edit->setReadOnly(static_cast<TEdit&>(control_).ReadOnly());
                break;
            case TControlProperty::Glyph:
                if (control_.Kind() == TControlKind::BitBtn) {
                    auto& model = static_cast<TBitBtn&>(control_);
                    static_cast<QPushButton*>(widget_.data())->setIcon(GlyphIcon(model.Glyph(), model.NumGlyphs()));
                }
                break;
            case TControlProperty::Default:
                if (auto* button = qobject_cast<QPushButton*>(widget_.data()))
                    button->setDefault(static_cast<TButton&>(control_).Default());
                break;
            case TControlProperty::WordWrap:
                if (auto* label = qobject_cast<QLabel*>(widget_.data()))
                    label->setWordWrap(static_cast<TDialogLabel&>(control_).WordWrap());
                break;
            case TControlProperty::Alignment:
                if (auto* label = qobject_cast<QLabel*>(widget_.data())) {
                    const TAlignment alignment = static_cast<TDialogLabel&>(control_).Alignment();
                    const Qt::Alignment horizontal = alignment == taCenter         ? Qt::AlignHCenter
                                                     : alignment == taRightJustify ? Qt::AlignRight
                                                                                   : Qt::AlignLeft;
                    label->setAlignment(horizontal | Qt::AlignTop);
                }
                break;
            case TControlProperty::ActivePage:
                if (auto* tabs = qobject_cast<QTabWidget*>(widget_.data())) {
                    const TTabSheet* page = static_cast<TPageControl&>(control_).ActivePage();
                    auto it = page ? impl_.widgets.find(page) : impl_.widgets.end();
                    const QSignalBlocker quiet(tabs);
                    if (it != impl_.widgets.end()) tabs->setCurrentWidget(it->second);
                }
                break;
            default: break;
        }
    }

private:
    void ShowCaption() {
        QWidget* w = widget_.data();
        switch (control_.Kind()) {
            case TControlKind::TabSheet:
                if (auto* tabs = qobject_cast<QTabWidget*>(impl_.ParentOf(control_)))
                    tabs->setTabText(tabs->indexOf(w), ToQString(static_cast<TTabSheet&>(control_).Caption()));
                break;
            case TControlKind::Edit: {
                auto* edit = static_cast<QLineEdit*>(w);
                const QString text = ToQString(static_cast<TEdit&>(control_).Text());
                if (edit->text() != text) edit->setText(text);
                break;
            }
            case TControlKind::CheckBox:
                static_cast<QCheckBox*>(w)->setText(ToQString(static_cast<TCheckBox&>(control_).Caption()));
                break;
            case TControlKind::Panel:
                static_cast<PanelFrame*>(w)->caption = ToQString(static_cast<TPanel&>(control_).Caption());
                w->update();
                break;
            case TControlKind::Button:
            case TControlKind::BitBtn:
                static_cast<QPushButton*>(w)->setText(ToQString(static_cast<TButton&>(control_).Caption()));
                break;
            case TControlKind::Label:
                static_cast<QLabel*>(w)->setText(ToQString(static_cast<TDialogLabel&>(control_).Caption()));
                break;
            default: break;
        }
    }

    void ShowItemIndex(QComboBox& combo) {
        auto& model = static_cast<TComboBox&>(control_);
        const QSignalBlocker quiet(&combo);
        combo.setCurrentIndex(model.ItemIndex());
        combo.setEditText(ToQString(model.Text()));
    }

    QtDialogs::Impl& impl_;
    TWinControl& control_;
    QPointer<QWidget> widget_;
};

}  // namespace

// ---- the widget backend --------------------------------------------------------------

QtDialogs::QtDialogs(QtBackend& backend) : impl_(std::make_unique<Impl>(backend)) {}

QtDialogs::~QtDialogs() = default;

std::unique_ptr<IControlView> QtDialogs::CreateFormView(TDialogForm& form) {
    return std::make_unique<FormView>(*impl_, form);
}

std::unique_ptr<IControlView> QtDialogs::CreateView(TWinControl& control) {
    return std::make_unique<ControlView>(*impl_, control);
}

std::optional<TColor> QtDialogs::ChooseColor(TColor start) {
    QColorDialog dialog(ToQColor(start), QApplication::activeWindow());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setObjectName(QStringLiteral("vantorelColorDialog"));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return FromQColor(dialog.currentColor());
}

QWidget* QtDialogs::WidgetOf(const TWinControl& control) const {
    auto it = impl_->widgets.find(&control);
    return it == impl_->widgets.end() ? nullptr : it->second;
}

}  // namespace vantorel::qt
