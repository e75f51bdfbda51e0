// The Win32 widgets of dialog forms: each control's view is a Windows common
// control (a tab control with a child window per page, SCROLLBAR, EDIT,
// COMBOBOX, check box and push buttons, an owner-drawn button with its glyph,
// STATIC labels, a painted panel) placed at the control's bounds inside its
// parent's window, the form's own window (Win32Backend) at the top. The colour
// chooser is ChooseColorA. The controls' notifications and the dialog keys
// typed into them only queue events on the backend's queue (Win32Backend::
// Enqueue); the neutral loop serves them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/Dialogs.h"

namespace vantorel::win32 {

class Win32Backend;

class Win32Dialogs final : public IWidgetBackend {
public:
    explicit Win32Dialogs(Win32Backend& backend);
    ~Win32Dialogs() override;
    Win32Dialogs(const Win32Dialogs&) = delete;
    Win32Dialogs& operator=(const Win32Dialogs&) = delete;

    std::unique_ptr<IControlView> CreateFormView(TDialogForm& form) override;
    std::unique_ptr<IControlView> CreateView(TWinControl& control) override;
    std::optional<TColor> ChooseColor(TColor start) override;
    std::optional<std::string> ChooseFolder(const std::string& start) override;

    // The HWND showing a control (a tab sheet's page window), or 0.
    std::uintptr_t WindowOf(const TWinControl& control) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vantorel::win32
