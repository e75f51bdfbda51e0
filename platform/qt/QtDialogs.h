// The Qt widgets of dialog forms: each control's view is a real Qt widget
// (QTabWidget, QScrollBar, QLineEdit, QComboBox, QCheckBox, a panel frame,
// QPushButton with its glyph, QLabel) placed at the control's bounds on the
// form's own window (QtBackend::Widget), and the colour chooser is
// QColorDialog. The widgets' signals only enqueue notifications on the
// backend's queue; the neutral loop serves them.
#pragma once

#include <memory>
#include <optional>

#include "platform/Dialogs.h"

class QWidget;

namespace vantorel::qt {

class QtBackend;

class QtDialogs final : public IWidgetBackend {
public:
    explicit QtDialogs(QtBackend& backend);
    ~QtDialogs() override;
    QtDialogs(const QtDialogs&) = delete;
    QtDialogs& operator=(const QtDialogs&) = delete;

    std::unique_ptr<IControlView> CreateFormView(TDialogForm& form) override;
    std::unique_ptr<IControlView> CreateView(TWinControl& control) override;
    std::optional<TColor> ChooseColor(TColor start) override;
    std::optional<std::string> ChooseFolder(const std::string& start) override;

    // The widget showing a control (a tab sheet's page), or nullptr.
    QWidget* WidgetOf(const TWinControl& control) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vantorel::qt
