// Dialog forms and controls: their state and rules, the tab chain and the
// default and cancel buttons, and the serving of user actions from the loop.
#include "platform/Dialogs.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/Platform.h"

namespace vantorel {

namespace {

// NotificationEvent and Command must agree on this split of WParam: the code takes the low 8 bits
// and the control id the bits above. Scroll (1) on control 3 travels as (3 << 8) | 1 = 769.
constexpr unsigned kCodeBits = 8;

// TBitBtn derives from TButton but reports its own kind, so both kinds count. DialogKey relies on
// this test before it casts a control to TButton.
bool IsButton(const TWinControl& control) {
    return control.Kind() == TControlKind::Button || control.Kind() == TControlKind::BitBtn;
}

// Whether the control's children are part of the tab chain now.
bool ChildrenShown(const TWinControl& control) {
    if (control.Kind() == TControlKind::TabSheet) {
        auto& sheet = static_cast<const TTabSheet&>(control);
        return sheet.PageControl().ActivePage() == &sheet;
    }
    // A page control answers false here; AppendChain tests for that kind itself and descends into
    // it.
    return control.Kind() == TControlKind::Panel;
}

}  // namespace

TEvent NotificationEvent(const TWinControl& control, TNotifyCode code, std::int32_t value) {
    TEvent event;
    event.Kind = TEventKind::Message;
    event.Window = control.Form().Id();
    event.Msg = WM_COMMAND;
    // The id is widened before the shift, so on a 64-bit build its upper bits are not lost.
    event.WParam = (std::uintptr_t{control.Id()} << kCodeBits) | static_cast<std::uintptr_t>(code);
    event.LParam = value;
    return event;
}

// ---- controls --------------------------------------------------------------

TWinControl::TWinControl(TDialogForm& form, TWinControl* parent, TControlKind kind)
    : form_(form), parent_(parent), kind_(kind) {
    // Parents and children refer to each other by plain pointers, which stay valid because one
    // form owns them all and destroys them in a fixed order.
    if (parent && &parent->form_ != &form) throw Exception("A control's parent must be on the same form");
}

TWinControl::~TWinControl() = default;

// Callers store the new value first, because the view is told only which property changed and
// reads the value back. Without a view, the state still changes.
void TWinControl::Changed(TControlProperty property) const {
    if (view_) view_->Update(property);
}

void TWinControl::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    // SetBounds(10, 5, -3, 20) stores a width of 0 and a height of 20.
    const TRect bounds{left, top, left + std::max(0, width), top + std::max(0, height)};
    if (bounds == bounds_) return;
    bounds_ = bounds;
    Changed(TControlProperty::Bounds);
}

void TWinControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    Changed(TControlProperty::Visible);
}

void TWinControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Changed(TControlProperty::Enabled);
}

void TWinControl::SetTabOrder(int order) {
    if (order == tabOrder_) return;
    tabOrder_ = order;
    // The order concerns the whole chain, so the form's view is told and not the control's.
    form_.Changed(TControlProperty::TabOrder);
}

bool TWinControl::TabStop() const {
    switch (kind_) {
        case TControlKind::TabSheet:
        case TControlKind::Panel:
        case TControlKind::Label:
            return false;
        default:
            return true;
    }
}

const TFont& TWinControl::Font() const {
    if (ownFont_) return font_;
    return parent_ ? parent_->Font() : form_.Font();
}

void TWinControl::SetFont(const TFont& font) {
    ownFont_ = true;
    font_ = font;
    Changed(TControlProperty::Font);
    // The children get the news whether or not they use this font; FormFontChanged stops at a
    // child with its own font, since everything below that child inherits from it instead.
    for (TWinControl* child : children_) child->FormFontChanged();
}

void TWinControl::FormFontChanged() {
    if (ownFont_) return;
    Changed(TControlProperty::Font);
    for (TWinControl* child : children_) child->FormFontChanged();
}

// Walks from the control up to the top-level parent. One hidden or disabled ancestor is enough to
// refuse, and so is a page control on the way whose front page is not the one passed through.
bool TWinControl::CanFocus() const {
    for (const TWinControl* c = this; c; c = c->parent_) {
        if (!c->visible_ || !c->enabled_) return false;
        if (c->parent_ && c->parent_->kind_ == TControlKind::PageControl &&
            static_cast<const TPageControl*>(c->parent_)->ActivePage() != c)
            return false;
    }
    return form_.Enabled();
}

bool TWinControl::Focused() const { return form_.ActiveControl() == this; }

void TWinControl::SetFocus() {
    if (!CanFocus()) throw Exception("Cannot focus a disabled or invisible window");
    form_.Focus(*this, true);
}

void TWinControl::Notify(TNotifyCode code, std::int32_t value) {
    // Served before the input checks below, so a focus notice is recorded even when the form takes
    // no input.
    if (code == TNotifyCode::Focus) {
        // The widget has the focus already: only the form's record follows it.
        form_.Focus(*this, false);
        return;
    }
    // The widget has already changed on screen when the notice arrives, so a refused action must
    // be undone there: Restore makes the view read the unchanged state again.
    if (!Application.TakesInput(form_) || !form_.Enabled() || !enabled_) {
        Restore(code);
        return;
    }
    UserAction(code, value);
}

// ---- page control ------------------------------------------------------------

int TPageControl::ActivePageIndex() const {
    // With no page in front, active_ is null, which pages_ never holds, so the search fails and
    // gives -1.
    auto it = std::find(pages_.begin(), pages_.end(), active_);
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void TPageControl::SetActivePage(TTabSheet* page) {
    if (page == active_) return;
    // Null is accepted and leaves no page in front; a sheet of another page control is ignored.
    if (page && std::find(pages_.begin(), pages_.end(), page) == pages_.end()) return;
    active_ = page;
    Changed(TControlProperty::ActivePage);
}

void TPageControl::UserAction(TNotifyCode code, std::int32_t value) {
    // The value comes from a message, so it is checked before it is used as an index. OnChange
    // runs here and not in SetActivePage, so a change made by the program stays silent.
    if (code != TNotifyCode::PageChange || value < 0 || value >= static_cast<int>(pages_.size())) return;
    if (pages_[static_cast<std::size_t>(value)] == active_) return;
    SetActivePage(pages_[static_cast<std::size_t>(value)]);
    if (OnChange) OnChange();
}

void TPageControl::Restore(TNotifyCode code) {
    if (code == TNotifyCode::PageChange) Changed(TControlProperty::ActivePage);
}

TTabSheet::TTabSheet(TDialogForm& form, TWinControl* parent) : TWinControl(form, parent, TControlKind::TabSheet) {
    // Checked before the cast and before the sheet enters pages_, so a rejected sheet leaves no
    // pointer behind. PageControl() relies on this check for its own cast.
    if (!parent || parent->Kind() != TControlKind::PageControl) throw Exception("A tab sheet needs a page control");
    auto& pages = static_cast<TPageControl*>(parent)->pages_;
    pages.push_back(this);
}

TPageControl& TTabSheet::PageControl() const { return *static_cast<TPageControl*>(Parent()); }

int TTabSheet::PageIndex() const {
    const auto& pages = PageControl().Pages();
    // The constructor entered the sheet in pages_, so the search finds it. The index is the order
    // of creation, whatever the tab order says.
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetCaption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    Changed(TControlProperty::Caption);
}

// ---- scroll bar --------------------------------------------------------------

void TScrollBar::SetRange(std::int32_t min, std::int32_t max) {
    if (min > max) throw Exception("Scroll bar property out of range");
    if (min == min_ && max == max_) return;
    min_ = min;
    max_ = max;
    Changed(TControlProperty::Range);
    // The new limits must be stored first, as SetPosition clamps against them. With the position
    // at 80 in 0..100, SetRange(0, 50) reports Range, then moves to 50, reports Position and runs
    // OnChange.
    SetPosition(position_);
}

void TScrollBar::SetPosition(std::int32_t position) {
    position = std::clamp(position, min_, max_);
    if (position == position_) return;
    position_ = position;
    Changed(TControlProperty::Position);
    if (OnChange) OnChange();
}

void TScrollBar::SetSmallChange(std::int32_t step) {
    if (step == smallChange_) return;
    smallChange_ = step;
    // The steps have no property of their own; the view learns of them through Range.
    Changed(TControlProperty::Range);
}

void TScrollBar::SetLargeChange(std::int32_t step) {
    if (step == largeChange_) return;
    largeChange_ = step;
    Changed(TControlProperty::Range);
}

void TScrollBar::UserAction(TNotifyCode code, std::int32_t value) {
    if (code != TNotifyCode::Scroll) return;
    // SetPosition is silent when the clamped value equals the current one. At 100 in 0..100, a
    // drag to 120 clamps to 100 and changes nothing, so the view must be told separately; from 90
    // it moves to 100 and SetPosition tells the view itself.
    const std::int32_t before = position_;
    SetPosition(value);
    // A move beyond the ends leaves the widget where the bar is not.
    if (position_ == before) Changed(TControlProperty::Position);
}

void TScrollBar::Restore(TNotifyCode code) {
    if (code == TNotifyCode::Scroll) Changed(TControlProperty::Position);
}

// ---- edit box ----------------------------------------------------------------

void TEdit::SetText(std::string text) { Assign(std::move(text), true); }

// With show false the view is not told, for text that came from the widget itself. OnChange runs
// last, so a handler reads the new text, and one that sets the same text again ends at the first
// test.
void TEdit::Assign(std::string&& text, bool show) {
    if (text == text_) return;
    text_ = std::move(text);
    if (show) Changed(TControlProperty::Caption);
    if (OnChange) OnChange();
}

void TEdit::SetReadOnly(bool readOnly) {
    if (readOnly == readOnly_) return;
    readOnly_ = readOnly;
    Changed(TControlProperty::ReadOnly);
}

void TEdit::UserAction(TNotifyCode code, std::int32_t) {
    // The event carries no text, so without a view there is nothing to read.
    if (code != TNotifyCode::TextEdit || !View()) return;
    if (readOnly_) {
        // Puts the stored text back over what was typed.
        Changed(TControlProperty::Caption);
        return;
    }
    // The widget shows the typed text already.
    Assign(View()->EditText(), false);
}

void TEdit::Restore(TNotifyCode code) {
    if (code == TNotifyCode::TextEdit) Changed(TControlProperty::Caption);
}

// ---- combo box ---------------------------------------------------------------

void TComboBox::SetItems(std::vector<std::string> items) {
    // There is no test for equal lists: even the same items clear the selection. Only Items is
    // reported, and OnChange does not run.
    items_ = std::move(items);
    index_ = -1;
    text_.clear();
    Changed(TControlProperty::Items);
}

void TComboBox::SetItemIndex(int index) {
    if (index == index_) return;
    // With three items, SetItemIndex(7) stores -1 and empties the text, just as SetItemIndex(-1)
    // does.
    if (index < 0 || index >= static_cast<int>(items_.size())) {
        index_ = -1;
        text_.clear();
    } else {
        index_ = index;
        text_ = items_[static_cast<std::size_t>(index)];
    }
    Changed(TControlProperty::ItemIndex);
}

void TComboBox::UserAction(TNotifyCode code, std::int32_t value) {
    if (code != TNotifyCode::Select) return;
    const int before = index_;
    if (value < 0 || value >= static_cast<int>(items_.size())) return;
    SetItemIndex(value);
    // Picking the item already selected runs nothing. SetItemIndex never runs OnChange, so only a
    // user's pick does.
    if (index_ != before && OnChange) OnChange();
}

void TComboBox::Restore(TNotifyCode code) {
    if (code == TNotifyCode::Select) Changed(TControlProperty::ItemIndex);
}

// ---- check box ---------------------------------------------------------------

void TCheckBox::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    Changed(TControlProperty::Checked);
}

void TCheckBox::SetCaption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    Changed(TControlProperty::Caption);
}

void TCheckBox::UserAction(TNotifyCode code, std::int32_t value) {
    if (code != TNotifyCode::Toggle) return;
    SetChecked(value != 0);
    // Runs for each accepted toggle, even if the state was already the same; SetChecked alone does
    // not run it.
    if (OnClick) OnClick();
}

void TCheckBox::Restore(TNotifyCode code) {
    if (code == TNotifyCode::Toggle) Changed(TControlProperty::Checked);
}

// ---- panel, buttons, label -----------------------------------------------------

void TPanel::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Changed(TControlProperty::Color);
}

void TPanel::SetCaption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    Changed(TControlProperty::Caption);
}

void TButton::SetCaption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    Changed(TControlProperty::Caption);
}

void TButton::SetDefault(bool value) {
    if (value == default_) return;
    default_ = value;
    Changed(TControlProperty::Default);
}

// No check of the enabled state happens here. Notify and DialogKey make theirs before they get
// this far, while a direct call runs the handler regardless.
void TButton::Click() {
    if (OnClick) OnClick();
}

void TButton::UserAction(TNotifyCode code, std::int32_t) {
    if (code == TNotifyCode::Click) Click();
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    switch (kind) {
        case bkOK:
            SetCaption("OK");
            SetDefault(true);
            SetGlyph("GLYPH_OK", 2);
            break;
        case bkCancel:
            SetCaption("Cancel");
            SetCancel(true);
            SetGlyph("GLYPH_CANCEL", 2);
            break;
        // The caption, flags and glyph stay as they were.
        case bkCustom:
            break;
    }
}

void TBitBtn::SetGlyph(std::string resourceName, int numGlyphs) {
    glyph_ = std::move(resourceName);
    // A count of 0 or less is stored as 1.
    numGlyphs_ = std::max(1, numGlyphs);
    Changed(TControlProperty::Glyph);
}

void TDialogLabel::SetCaption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    Changed(TControlProperty::Caption);
}

void TDialogLabel::SetWordWrap(bool wrap) {
    if (wrap == wordWrap_) return;
    wordWrap_ = wrap;
    Changed(TControlProperty::WordWrap);
}

void TDialogLabel::SetAlignment(TAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    Changed(TControlProperty::Alignment);
}

// ---- colour chooser ------------------------------------------------------------

bool TColorDialog::Execute() {
    if (!Platform.Widgets) throw Exception("No colour chooser is available");
    // The chooser gets a plain 24-bit colour: clBtnFace resolves to 0xC8D0D4, and clNone
    // (0x1FFFFFFF) is cut to 0xFFFFFF, which is white. The answer is reduced the same way, and a
    // cancel leaves color_ untouched.
    const std::optional<TColor> chosen = Platform.Widgets->ChooseColor(ColorToRGB(color_) & 0xFFFFFF);
    if (!chosen) return false;
    color_ = ColorToRGB(*chosen) & 0xFFFFFF;
    return true;
}

bool TFolderDialog::Execute() {
    if (!Platform.Widgets) throw Exception("No folder chooser is available");
    std::optional<std::string> chosen = Platform.Widgets->ChooseFolder(Folder);
    if (!chosen) return false;
    Folder = std::move(*chosen);
    return true;
}

// ---- dialog form ---------------------------------------------------------------

TDialogForm::TDialogForm() {
    SetBorderStyle(bsDialog);
    SetMessageHandler(WM_COMMAND, [this](TMessage& message) { Command(message); });
    OnKeyDown = [this](std::uint16_t key, TShiftState) { DialogKey(key); };
    // The window is made before any control, so a control's view finds it in place. A subclass is
    // not yet constructed at this point, so virtual calls on the form reach no further than
    // TDialogForm.
    if (Platform.Widgets) view_ = Platform.Widgets->CreateFormView(*this);
}

TDialogForm::~TDialogForm() {
    // The order is spelled out because the members' own destruction would drop view_ before the
    // controls. A parent exists before its children are added, so removing from the back destroys
    // children first.
    focused_ = nullptr;
    // Children before their parents, the window last.
    while (!controls_.empty()) controls_.pop_back();
    view_.reset();
}

void TDialogForm::Changed(TControlProperty property) const {
    if (view_) view_->Update(property);
}

void TDialogForm::SetCaption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    Changed(TControlProperty::Caption);
}

void TDialogForm::SetFont(const TFont& font) {
    font_ = font;
    Changed(TControlProperty::Font);
    // Only top-level controls are called; each passes the change on to its own children.
    for (auto& control : controls_)
        if (!control->Parent()) control->FormFontChanged();
}

void TDialogForm::SetColor(TColor color) {
    if (color == TForm::Color()) return;
    TForm::SetColor(color);
    Changed(TControlProperty::Color);
}

void TDialogForm::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Changed(TControlProperty::Enabled);
}

void TDialogForm::Register(std::unique_ptr<TWinControl> control) {
    TWinControl& added = *control;
    // Ids are positions plus one: the third control gets id 3 and sits in controls_[2].
    // FindControl depends on this, so controls must not be reordered or removed singly.
    added.id_ = static_cast<std::uint32_t>(controls_.size() + 1);
    controls_.push_back(std::move(control));
    if (added.parent_) added.parent_->children_.push_back(&added);
    // The id, name and parent link are set by now, so the new view can use them.
    if (Platform.Widgets) added.view_ = Platform.Widgets->CreateView(added);
    if (added.Kind() == TControlKind::TabSheet) {
        auto& pages = static_cast<TTabSheet&>(added).PageControl();
        // A sheet added while no page is in front comes to the front. Its constructor has already
        // entered it in pages_, otherwise SetActivePage would ignore it.
        if (!pages.ActivePage()) pages.SetActivePage(&static_cast<TTabSheet&>(added));
    }
}

TWinControl* TDialogForm::FindControl(std::uint32_t id) const {
    // Id 0 belongs to a control that is not registered yet.
    if (id == 0 || id > controls_.size()) return nullptr;
    return controls_[id - 1].get();
}

TWinControl* TDialogForm::FindControl(std::string_view name) const {
    // When names repeat, the control added first is found.
    for (const auto& control : controls_)
        if (control->Name == name) return control.get();
    return nullptr;
}

// Builds the chain depth first: each control is followed by the contents of its container before
// the next sibling comes.
void TDialogForm::AppendChain(const TWinControl* parent, bool everyPage, std::vector<TWinControl*>& chain) const {
    std::vector<TWinControl*> siblings;
    if (parent) {
        siblings = parent->Children();
        if (parent->Kind() == TControlKind::PageControl && !everyPage) {
            auto* page = static_cast<const TPageControl*>(parent)->ActivePage();
            // Only the front page is followed; with none, the count of 0 empties the list.
            siblings.assign(page ? 1 : 0, page);
        }
    } else {
        for (const auto& control : controls_)
            if (!control->Parent()) siblings.push_back(control.get());
    }
    // Sorting works on a copy, so Children() keeps creation order. Equal orders also keep it: A,
    // B, C with orders 1, 0, 1 give B, A, C.
    std::stable_sort(siblings.begin(), siblings.end(),
                     [](const TWinControl* a, const TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TWinControl* control : siblings) {
        // Skips the control together with everything inside it.
        if (!everyPage && (!control->Visible() || !control->Enabled())) continue;
        if (control->TabStop()) chain.push_back(control);
        const bool container = control->Kind() == TControlKind::PageControl || control->Kind() == TControlKind::Panel ||
                               control->Kind() == TControlKind::TabSheet;
        // The conditional covers the whole "or" on its right: every container when all pages are
        // wanted, otherwise page controls, panels and the sheet in front.
        if (everyPage ? container : control->Kind() == TControlKind::PageControl || ChildrenShown(*control))
            AppendChain(control, everyPage, chain);
    }
}

std::vector<TWinControl*> TDialogForm::TabChain(bool everyPage) const {
    std::vector<TWinControl*> chain;
    AppendChain(nullptr, everyPage, chain);
    return chain;
}

TWinControl* TDialogForm::ActiveControl() const {
    // focused_ is kept while its control is hidden or disabled, so the focus returns to it once it
    // can take it again.
    if (focused_ && focused_->CanFocus()) return focused_;
    const auto chain = TabChain();
    return chain.empty() ? nullptr : chain.front();
}

void TDialogForm::Focus(TWinControl& control, bool show) {
    focused_ = &control;
    if (show) Changed(TControlProperty::Focus);
}

void TDialogForm::DialogKey(std::uint16_t key) {
    if (!enabled_) return;
    TWinControl* active = ActiveControl();
    TButton* target = nullptr;
    // ActiveControl falls back to the first control of the chain, so if that is a button, Enter
    // presses it ahead of the default button even when nothing was focused yet.
    if (key == VK_RETURN && active && IsButton(*active)) {
        target = static_cast<TButton*>(active);
    } else {
        for (const auto& control : controls_) {
            // Buttons that are hidden, disabled or on a page behind do not answer. Among several
            // that qualify, the one created first wins.
            if (!IsButton(*control) || !control->CanFocus()) continue;
            auto& button = static_cast<TButton&>(*control);
            if ((key == VK_RETURN && button.Default()) || (key == VK_ESCAPE && button.Cancel())) {
                target = &button;
                break;
            }
        }
    }
    // Pressed after the loop has ended, so a handler that adds controls does not disturb the
    // iteration over controls_.
    if (target) target->Click();
}

void TDialogForm::Command(const TMessage& message) {
    const auto id = static_cast<std::uint32_t>(message.WParam >> kCodeBits);
    const auto code = static_cast<TNotifyCode>(message.WParam & ((1u << kCodeBits) - 1));
    // An id that matches no control is dropped silently.
    if (TWinControl* control = FindControl(id)) control->Notify(code, static_cast<std::int32_t>(message.LParam));
}

void TDialogForm::SetFocus() {
    TForm::SetFocus();
    Changed(TControlProperty::Focus);
}

void TDialogForm::CenterOnScreen() {
    // A 300 by 200 form on an 800 by 600 screen lands at (250, 200); one larger than the screen
    // gets a negative corner.
    SetBounds((Screen.Width() - Width()) / 2, (Screen.Height() - Height()) / 2, Width(), Height());
}

int TDialogForm::ShowModalOver(TForm& form) {
    // Restores the earlier state on every way out, an exception from ShowModal included. The old
    // value is captured before SetEnabled(false), so a form that was already disabled stays
    // disabled.
    struct Inert {
        TDialogForm& dialog;
        bool was;
        ~Inert() { dialog.SetEnabled(was); }
    } inert{*this, enabled_};
    SetEnabled(false);
    return form.ShowModal();
}

}  // namespace vantorel
