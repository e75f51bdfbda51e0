// Dialog forms and their controls: real widgets of the backend (tabs, scroll
// bars, edit boxes, lists, check boxes, panels, buttons, labels) with their
// state and rules kept here (clamping, change events only on a real change, the
// selected index -1, focus and tab order, Enter and Escape); the backend's
// widget is only the control's view. User actions come back through the
// message loop as WM_COMMAND messages, so their handlers run guarded like any
// other. Also the colour chooser.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Backend.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"

namespace vantorel {

class TDialogForm;
class TWinControl;

// Virtual key codes the dialog forms answer.
inline constexpr std::uint16_t VK_RETURN = 0x0D;
inline constexpr std::uint16_t VK_ESCAPE = 0x1B;

// A control notification: posted by the backend for the control's form with
// WParam = (control id << 8) | code and LParam = the value.
inline constexpr std::uint32_t WM_COMMAND = 0x0111;

enum class TControlKind : std::uint8_t { PageControl, TabSheet, ScrollBar, Edit, ComboBox, CheckBox, Panel, Button, BitBtn, Label };
inline constexpr std::size_t kControlKindCount = 10;

// What the user did to a control; the value says to what.
enum class TNotifyCode : std::uint8_t {
    Click,       // a button was pressed
    Scroll,      // a scroll bar was moved to the value
    Toggle,      // a check box was ticked (1) or unticked (0)
    Select,      // a list item was picked (its index)
    PageChange,  // a tab was chosen (the page index)
    TextEdit,    // the text of an edit box was typed (read back from the view)
    Focus,       // the control took the keyboard focus
};

// The event a backend posts when the user acts on a control.
TEvent NotificationEvent(const TWinControl& control, TNotifyCode code, std::int32_t value = 0);

// Which property of a control (or of a dialog form) changed.
enum class TControlProperty : std::uint8_t {
    Bounds, Visible, Enabled, TabOrder, Font, Caption, Color, Checked, Range, Position, Items, ItemIndex,
    ReadOnly, ActivePage, Glyph, Default, WordWrap, Alignment, Focus,
};

// The properties a control's new view is shown, in this order (the font before
// the bounds, which may depend on it; visibility last, once the widget is
// complete). TabOrder and Focus belong to the form.
inline constexpr std::array kShownControlProperties = {
    TControlProperty::Font,     TControlProperty::Bounds,    TControlProperty::Caption,  TControlProperty::Color,
    TControlProperty::Range,    TControlProperty::Position,  TControlProperty::Items,    TControlProperty::ItemIndex,
    TControlProperty::Checked,  TControlProperty::ReadOnly,  TControlProperty::Glyph,    TControlProperty::Default,
    TControlProperty::WordWrap, TControlProperty::Alignment, TControlProperty::Enabled,  TControlProperty::ActivePage,
    TControlProperty::Visible,
};

// The backend's widget of a control, or the window of a dialog form. It is made
// showing the control's current state and told of every later change; it reads
// the new value from its control.
class IControlView {
public:
    virtual ~IControlView() = default;
    virtual void Update(TControlProperty property) = 0;
    // The text the user has typed into an edit box (for TNotifyCode::TextEdit).
    virtual std::string EditText() const { return {}; }
};

// The widget side of a backend. Without one (Platform.Widgets empty) dialog
// forms still keep every rule; they are only not seen.
class IWidgetBackend {
public:
    virtual ~IWidgetBackend() = default;
    // The window of a dialog form: caption, frame, font, focus. Made with the form.
    virtual std::unique_ptr<IControlView> CreateFormView(TDialogForm& form) = 0;
    // The widget of a control; its parent's widget (or its form's window) exists.
    virtual std::unique_ptr<IControlView> CreateView(TWinControl& control) = 0;
    // The system's modal colour chooser starting at `start` (a plain colour);
    // the chosen colour, or nothing when the user cancelled.
    virtual std::optional<TColor> ChooseColor(TColor start) = 0;
    // The system's modal folder chooser opened at `start` (may be empty or
    // gone); the chosen folder, or nothing when the user cancelled.
    virtual std::optional<std::string> ChooseFolder(const std::string& start) = 0;
};

// A control that is a widget of its own on a dialog form. Bounds are in the
// parent's client coordinates (the form's when it has no parent).
class TWinControl {
public:
    TWinControl(TDialogForm& form, TWinControl* parent, TControlKind kind);
    virtual ~TWinControl();
    TWinControl(const TWinControl&) = delete;
    TWinControl& operator=(const TWinControl&) = delete;

    TDialogForm& Form() const { return form_; }
    TWinControl* Parent() const { return parent_; }
    TControlKind Kind() const { return kind_; }
    // Names the control in notifications; 1 and up, in creation order.
    std::uint32_t Id() const { return id_; }
    const std::vector<TWinControl*>& Children() const { return children_; }
    IControlView* View() const { return view_.get(); }

    std::string Name;
    std::string Hint;

    std::int32_t Left() const { return bounds_.Left; }
    std::int32_t Top() const { return bounds_.Top; }
    std::int32_t Width() const { return bounds_.Width(); }
    std::int32_t Height() const { return bounds_.Height(); }
    const TRect& BoundsRect() const { return bounds_; }
    // Negative sizes count as 0.
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // The place among its siblings in the tab order (smaller first).
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order);
    // Whether the control takes the focus by the Tab key (buttons, bars, boxes, lists, tabs).
    bool TabStop() const;

    // The control's own font, or its parent's (finally the form's) while it has none.
    const TFont& Font() const;
    void SetFont(const TFont& font);
    bool ParentFont() const { return !ownFont_; }

    // Visible and enabled, it and its parents, and on the page in front.
    bool CanFocus() const;
    bool Focused() const;
    void SetFocus();

    // A user action on the control's widget, served by the form from the loop.
    void Notify(TNotifyCode code, std::int32_t value);

protected:
    void Changed(TControlProperty property) const;
    // The user acted, and the form takes input: apply it by the control's rules.
    virtual void UserAction(TNotifyCode code, std::int32_t value) { (void)code, (void)value; }
    // Shows the state again after a refused user action.
    virtual void Restore(TNotifyCode code) { (void)code; }

private:
    friend class TDialogForm;
    void FormFontChanged();

    TDialogForm& form_;
    TWinControl* parent_;
    TControlKind kind_;
    std::uint32_t id_ = 0;
    std::vector<TWinControl*> children_;
    std::unique_ptr<IControlView> view_;
    TRect bounds_;
    bool visible_ = true;
    bool enabled_ = true;
    int tabOrder_ = 0;
    bool ownFont_ = false;
    TFont font_;
};

class TTabSheet;

// Tabs with one page each; only the page in front shows.
class TPageControl final : public TWinControl {
public:
    static constexpr TControlKind kKind = TControlKind::PageControl;
    TPageControl(TDialogForm& form, TWinControl* parent) : TWinControl(form, parent, kKind) {}
    const std::vector<TTabSheet*>& Pages() const { return pages_; }
    TTabSheet* ActivePage() const { return active_; }
    int ActivePageIndex() const;
    // A page of this control (nothing happens for another control's page).
    void SetActivePage(TTabSheet* page);
    std::function<void()> OnChange;  // the user chose another tab

protected:
    void UserAction(TNotifyCode code, std::int32_t value) override;
    void Restore(TNotifyCode code) override;

private:
    friend class TTabSheet;
    std::vector<TTabSheet*> pages_;
    TTabSheet* active_ = nullptr;
};

class TTabSheet final : public TWinControl {
public:
    static constexpr TControlKind kKind = TControlKind::TabSheet;
    // The parent must be a page control.
    TTabSheet(TDialogForm& form, TWinControl* parent);
    TPageControl& PageControl() const;
    int PageIndex() const;
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

private:
    std::string caption_;
};

// A scroll bar. The position always lies in Min..Max: a position set outside
// is clamped, a range change clamps it again. OnChange runs only when the
// position really changes, whether the program or the user moved it.
class TScrollBar final : public TWinControl {
public:
    static constexpr TControlKind kKind = TControlKind::ScrollBar;
    TScrollBar(TDialogForm& form, TWinControl* parent) : TWinControl(form, parent, kKind) {}
    std::int32_t Min() const { return min_; }
    std::int32_t Max() const { return max_; }
    std::int32_t Position() const { return position_; }
    std::int32_t SmallChange() const { return smallChange_; }
    std::int32_t LargeChange() const { return largeChange_; }
    // Raises an error when min > max.
    void SetRange(std::int32_t min, std::int32_t max);
    void SetPosition(std::int32_t position);
    void SetSmallChange(std::int32_t step);
    void SetLargeChange(std::int32_t step);
    std::function<void()> OnChange;

protected:
    void UserAction(TNotifyCode code, std::int32_t value) override;
    void Restore(TNotifyCode code) override;

private:
    std::int32_t min_ = 0, max_ = 100, position_ = 0, smallChange_ = 1, largeChange_ = 1;
};

// A one-line edit box; read-only boxes show text the user cannot change.
class TEdit final : public TWinControl {
public:
    static constexpr TControlKind kKind = TControlKind::Edit;
    TEdit(TDialogForm& form, TWinControl* parent) : TWinControl(form, parent, kKind) {}
    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    std::function<void()> OnChange;  // the text changed (program or user)

protected:
    void UserAction(TNotifyCode code, std::int32_t value) override;
    void Restore(TNotifyCode code) override;

private:
    void Assign(std::string&& text, bool show);
    std::string text_;
    bool readOnly_ = false;
};

// A drop-down list with an editable text field. Setting an index outside the
// items leaves no item selected and the field empty; setting the current index
// does nothing. The selected index reads -1 when none is selected. Text typed
// into the field selects nothing: only picking an item in the list does.
class TComboBox final : public TWinControl {
public:
    static constexpr TControlKind kKind = TControlKind::ComboBox;
    TComboBox(TDialogForm& form, TWinControl* parent) : TWinControl(form, parent, kKind) {}
    const std::vector<std::string>& Items() const { return items_; }
    // Selects nothing afterwards.
    void SetItems(std::vector<std::string> items);
    int ItemIndex() const { return index_; }
    void SetItemIndex(int index);
    // The text field: the selected item's text, or empty.
    const std::string& Text() const { return text_; }
    std::int32_t ItemHeight = 15;
    std::function<void()> OnChange;  // the user picked an item

protected:
    void UserAction(TNotifyCode code, std::int32_t value) override;
    void Restore(TNotifyCode code) override;

private:
    std::vector<std::string> items_;
    int index_ = -1;
    std::string text_;
};

class TCheckBox final : public TWinControl {
public:
    static constexpr TControlKind kKind = TControlKind::CheckBox;
    TCheckBox(TDialogForm& form, TWinControl* parent) : TWinControl(form, parent, kKind) {}
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    std::function<void()> OnClick;  // the user ticked or unticked it

protected:
    void UserAction(TNotifyCode code, std::int32_t value) override;
    void Restore(TNotifyCode code) override;

private:
    bool checked_ = false;
    std::string caption_;
};

// A raised panel in its colour (system colours included) with its caption in
// the middle, under its child controls.
class TPanel final : public TWinControl {
public:
    static constexpr TControlKind kKind = TControlKind::Panel;
    TPanel(TDialogForm& form, TWinControl* parent) : TWinControl(form, parent, kKind) {}
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

private:
    TColor color_ = clBtnFace;
    std::string caption_;
};

// A push button. The form's default button answers Enter (unless the focus is
// on another button), its cancel button answers Escape.
class TButton : public TWinControl {
public:
    static constexpr TControlKind kKind = TControlKind::Button;
    TButton(TDialogForm& form, TWinControl* parent) : TButton(form, parent, kKind) {}
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    bool Default() const { return default_; }
    void SetDefault(bool value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    std::function<void()> OnClick;
    // Presses the button: runs OnClick.
    void Click();

protected:
    TButton(TDialogForm& form, TWinControl* parent, TControlKind kind) : TWinControl(form, parent, kind) {}
    void UserAction(TNotifyCode code, std::int32_t value) override;

private:
    std::string caption_;
    bool default_ = false;
    bool cancel_ = false;
};

enum class TBitBtnKind : std::uint8_t { bkCustom, bkOK, bkCancel };
using enum TBitBtnKind;

// A button with a glyph: a built-in picture (platform/Resources.h) holding
// NumGlyphs states side by side (normal, disabled), its bottom-left pixel's
// colour transparent. The OK kind is the default button with the OK glyph, the
// Cancel kind the cancel button captioned "Cancel" with the Cancel glyph.
class TBitBtn final : public TButton {
public:
    static constexpr TControlKind kKind = TControlKind::BitBtn;
    TBitBtn(TDialogForm& form, TWinControl* parent) : TButton(form, parent, kKind) {}
    TBitBtnKind BitBtnKind() const { return kind_; }
    void SetKind(TBitBtnKind kind);
    const std::string& Glyph() const { return glyph_; }
    int NumGlyphs() const { return numGlyphs_; }
    void SetGlyph(std::string resourceName, int numGlyphs);

private:
    TBitBtnKind kind_ = bkCustom;
    std::string glyph_;
    int numGlyphs_ = 1;
};

enum class TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
using enum TAlignment;

// A static text at its bounds (not sized to its text) on its parent's colour,
// on one line or word-wrapped, aligned in its box.
class TDialogLabel final : public TWinControl {
public:
    static constexpr TControlKind kKind = TControlKind::Label;
    TDialogLabel(TDialogForm& form, TWinControl* parent) : TWinControl(form, parent, kKind) {}
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

private:
    std::string caption_;
    bool wordWrap_ = false;
    TAlignment alignment_ = taLeftJustify;
};

// The system's colour chooser. It starts from its own colour and keeps what
// the user confirmed there for the next time.
class TColorDialog {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
    bool Ctl3D = true;
    // Modal. True with the chosen plain RGB colour stored, false when cancelled.
    // Raises an error when the system has no colour chooser.
    bool Execute();

private:
    TColor color_ = clBlack;
};

// The system's folder chooser, opened at Folder; the chosen folder replaces it.
class TFolderDialog {
public:
    std::string Folder;
    // Modal. True with the chosen folder stored, false when cancelled. Raises
    // an error when the system has no folder chooser.
    bool Execute();
};

// A form with real widgets: a fixed dialog frame with a caption and no
// caption-bar buttons, a font its controls share, keyboard focus and tab
// order. Enter and Escape press the default and cancel buttons (the form's
// OnKeyDown does that; a subclass that sets its own calls DialogKey).
class TDialogForm : public TForm {
public:
    TDialogForm();
    ~TDialogForm() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);
    // The form's colour, told to its window as well.
    void SetColor(TColor color);
    // A disabled form takes no input (shown as such by the backend).
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool ShowHint = false;

    // Creates a control on the form (no parent) or inside `parent`.
    template <class T>
    T& AddControl(std::string name, TWinControl* parent = nullptr);
    const std::vector<std::unique_ptr<TWinControl>>& WinControls() const { return controls_; }
    TWinControl* FindControl(std::uint32_t id) const;
    TWinControl* FindControl(std::string_view name) const;

    // The controls the Tab key visits, in order: the form's own by tab order,
    // each container's (panel, page in front) where the container stands.
    // With `everyPage`, every control in that order, hidden and disabled
    // ones and those of the pages behind included (for a backend's own chain).
    std::vector<TWinControl*> TabChain(bool everyPage = false) const;
    // The control with the focus: the one last focused, else the first of the tab chain.
    TWinControl* ActiveControl() const;
    // Enter: the focused button, else the default button; Escape: the cancel button.
    void DialogKey(std::uint16_t key);

    // Makes the form the active form and its window the focused one.
    void SetFocus();
    // Places the form in the middle of the screen.
    void CenterOnScreen();
    // Shows `form` modally while this form takes no input; returns its modal result.
    int ShowModalOver(TForm& form);

    IControlView* View() const { return view_.get(); }

private:
    friend class TWinControl;
    void Register(std::unique_ptr<TWinControl> control);
    void Focus(TWinControl& control, bool show);
    void Command(const TMessage& message);
    void Changed(TControlProperty property) const;
    void AppendChain(const TWinControl* parent, bool everyPage, std::vector<TWinControl*>& chain) const;

    std::string caption_;
    TFont font_{"MS Sans Serif", 13, false, clWindowText};
    bool enabled_ = true;
    TWinControl* focused_ = nullptr;
    std::vector<std::unique_ptr<TWinControl>> controls_;
    std::unique_ptr<IControlView> view_;
};

template <class T>
T& TDialogForm::AddControl(std::string name, TWinControl* parent) {
    auto control = std::make_unique<T>(*this, parent);
    T& added = *control;
    added.Name = std::move(name);
    Register(std::move(control));
    return added;
}

// The class of each control kind, in TControlKind's order.
using TControlClasses = std::tuple<TPageControl, TTabSheet, TScrollBar, TEdit, TComboBox, TCheckBox, TPanel, TButton,
                                   TBitBtn, TDialogLabel>;

namespace detail {
template <class Classes, std::size_t... I>
constexpr bool KindsInOrder(std::index_sequence<I...>) {
    return ((std::tuple_element_t<I, Classes>::kKind == static_cast<TControlKind>(I)) && ...);
}
static_assert(std::tuple_size_v<TControlClasses> == kControlKindCount &&
              KindsInOrder<TControlClasses>(std::make_index_sequence<kControlKindCount>{}));

template <class Views, class Context, std::size_t... I>
std::unique_ptr<IControlView> MakeView(Context& context, TWinControl& control, std::index_sequence<I...>) {
    static_assert(std::tuple_size_v<Views> == kControlKindCount, "one view class a control kind");
    static_assert((std::is_same_v<typename std::tuple_element_t<I, Views>::Model, std::tuple_element_t<I, TControlClasses>> &&
                   ...),
                  "the views stand in TControlKind's order");
    std::unique_ptr<IControlView> view;
    (void)((control.Kind() == static_cast<TControlKind>(I) &&
            (view = std::make_unique<std::tuple_element_t<I, Views>>(
                 context, static_cast<std::tuple_element_t<I, TControlClasses>&>(control)),
             true)) ||
           ...);
    return view;
}
}  // namespace detail

// A backend's view of a control, made from its table `Views`: a tuple of one
// view class a control kind in TControlKind's order, each with `Model` (the
// control class it shows) and a constructor (Context&, Model&). The new view is
// then shown every property of kShownControlProperties.
template <class Views, class Context>
std::unique_ptr<IControlView> MakeControlView(Context& context, TWinControl& control) {
    std::unique_ptr<IControlView> view =
        detail::MakeView<Views>(context, control, std::make_index_sequence<kControlKindCount>{});
    if (view)
        for (TControlProperty property : kShownControlProperties) view->Update(property);
    return view;
}

}  // namespace vantorel
