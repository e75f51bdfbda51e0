// Canvas forms and their controls: a form owns its window pixels and its
// controls and repaints what was invalidated (background colour, then the
// visible picture controls, then the visible labels); the backend is only
// shown the rectangles whose pixels changed. Also the window services the
// saver window uses: screen size, cursor, capture, topmost, announcement.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Application.h"
#include "platform/Backend.h"
#include "platform/Colors.h"
#include "platform/Graphics.h"
#include "platform/Messages.h"
#include "platform/Timer.h"
#include "platform/Types.h"

namespace vantorel {

class TForm;

// Rectangles collected for a repaint or a presentation, in a fixed list:
// a rectangle inside one already held is dropped, those inside a new one go,
// and when the list is full the new one is merged into the entry whose union
// grows least. Nothing is allocated.
class TRectList {
public:
    static constexpr std::size_t kCapacity = 8;
    void Add(const TRect& rect);
    void Clear() { count_ = 0; }
    bool Empty() const { return count_ == 0; }
    std::size_t Count() const { return count_; }
    const TRect* begin() const { return rects_; }
    const TRect* end() const { return rects_ + count_; }
    const TRect* Data() const { return rects_; }

private:
    TRect rects_[kCapacity];
    std::size_t count_ = 0;
};

// The smallest rectangle holding both (an empty one counts as nothing).
TRect UnionRect(const TRect& a, const TRect& b);
// The common part; empty when they do not meet.
TRect IntersectRect(const TRect& a, const TRect& b);

enum class TAlign : std::uint8_t { alNone, alClient };
using enum TAlign;

// A control on a canvas form: bounds in the form's client coordinates and
// visibility. A change of either invalidates the area it covered and covers.
// Controls are created by their form (TForm::Add) and live as long as it.
// A control that sizes itself (a label to its text) may do so late: while a
// change invalidates nothing (the control is hidden, or the form repaints
// everything anyway), only the corner is kept and the size is taken when the
// bounds are next read, with the same result as at the change.
class TControl {
public:
    explicit TControl(TForm& owner) : owner_(owner) {}
    virtual ~TControl() = default;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    TForm& Owner() const { return owner_; }
    std::int32_t Left() const { return BoundsRect().Left; }
    std::int32_t Top() const { return BoundsRect().Top; }
    std::int32_t Width() const { return BoundsRect().Width(); }
    std::int32_t Height() const { return BoundsRect().Height(); }
    void SetLeft(std::int32_t left);
    void SetTop(std::int32_t top);
    void SetWidth(std::int32_t width);
    void SetHeight(std::int32_t height);
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    // Left := right - Width (Top := bottom - Height) with the size in force now.
    void SetRight(std::int32_t right);
    void SetBottom(std::int32_t bottom);
    // The bounds in force: the form's client area under alClient.
    TRect BoundsRect() const;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    std::string Name;
    std::string Hint;

    // Repaints the control's share of `rect` (form coordinates) on the form's canvas.
    virtual void Paint(TCanvas& canvas, const TRect& rect) { (void)canvas, (void)rect; }
    // Picture controls paint before labels; paint boxes paint nothing.
    virtual bool PaintsOverPictures() const { return false; }
    // Called when the form's pixels or the bounds in force changed.
    virtual void Realigned() {}

protected:
    // Lets a control fix its own size (auto-size) before bounds take effect.
    virtual void AdjustBounds(TRect& bounds) const { (void)bounds; }
    // True for a control whose AdjustBounds sets the size from the corner
    // alone and whose Realigned does nothing on a move: its size may be taken late.
    virtual bool SizesLate() const { return false; }
    // Moves to new bounds (after AdjustBounds), invalidating old and new area.
    void ChangeBounds(TRect bounds);
    // What sets the size (a label's text) changes by `change`: the control is
    // sized again, and its old and new area invalidated.
    template <class F>
    void Remeasure(F change);
    void Invalidate() const;

private:
    // Places the corner (`fromFar`: the value is the right or bottom edge, the
    // near one is found with the size) and asks for a size.
    void Place(std::int32_t left, bool leftFromRight, std::int32_t top, bool topFromBottom, std::int32_t width,
               std::int32_t height);
    // Takes the size that was left for later.
    void Settle() const;
    // True while a change invalidates nothing, so the size may wait.
    bool MayWait() const;
    void ResizeNow(const TRect& before);
    // Invalidates the area covered before and now, after a change of the bounds in force.
    void Moved(const TRect& before);

    TForm& owner_;
    // While `late_`, only the corner holds (Left, or the right edge when
    // leftFromRight_; Top, or the bottom edge when topFromBottom_).
    mutable TRect bounds_;
    mutable bool late_ = false;
    mutable bool leftFromRight_ = false;
    mutable bool topFromBottom_ = false;
    TAlign align_ = alNone;
    bool visible_ = true;
};

// A picture control: its picture drawn scaled to its bounds when visible.
class TImage final : public TControl {
public:
    using TControl::TControl;
    ~TImage() override;

    const TGraphic* Picture() const { return picture_.get(); }
    void SetPicture(std::unique_ptr<TGraphic> picture);
    // The canvas of the picture's bitmap; without a picture it first makes a
    // bitmap of the control's size at this moment its picture. Raises an
    // error when the picture is not a bitmap.
    TCanvas& Canvas();

    void Paint(TCanvas& canvas, const TRect& rect) override;

private:
    std::unique_ptr<TGraphic> picture_;
    TBitmap* bitmap_ = nullptr;  // picture_ when it is a bitmap made by Canvas()
};

// A drawing surface: its canvas writes the form's pixels at once, clipped to
// its bounds, with (0, 0) at its top-left corner. It keeps nothing and paints
// nothing, so a repaint of the form loses what was drawn; it draws whether the
// control is visible or not. The visible labels it draws over are drawn again
// on top before those pixels are presented.
class TPaintBox final : public TControl {
public:
    explicit TPaintBox(TForm& owner);
    TCanvas& Canvas() { return canvas_; }
    void Realigned() override;

private:
    TCanvas canvas_;
};

// A single-line label: auto-sized to its text in its font (an empty text is
// measured as one blank), transparent (only the glyphs are drawn). A change of
// text keeps the left edge and resizes to the right.
// The text is measured when the label's bounds are first needed (read,
// shown, painted with a text, or a change that must invalidate its area),
// so a label hidden at the start opens no font.
class TLabel final : public TControl {
public:
    explicit TLabel(TForm& owner);

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);

    void Paint(TCanvas& canvas, const TRect& rect) override;
    bool PaintsOverPictures() const override { return true; }

protected:
    void AdjustBounds(TRect& bounds) const override;
    bool SizesLate() const override { return true; }

private:
    std::string caption_;
    TFont font_;
};

enum class TCloseAction : std::uint8_t { caNone, caHide, caFree };
using enum TCloseAction;

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

using TMessageHandler = std::function<void(TMessage& message)>;

// A canvas form. Its bounds are its outer bounds and equal its client area
// (a frame, where there is one, is the backend's). It owns a pixel surface of
// its size (kept across moves, renewed and wholly repainted when the size
// changes), its controls and its timers. Its window is made at the first
// showing (or the first use of Handle()); where the window offers memory that
// the system shows from (IBackend::CreateSurface), the surface is that memory,
// so that a present copies nothing of ours. A window that cannot be made
// raises its error from the showing, and the form stays hidden.
class TForm {
public:
    TForm();
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    TWindowId Id() const { return id_; }
    // The window, made now if it does not exist yet.
    TWindowId Handle();

    std::int32_t Left() const { return bounds_.Left; }
    std::int32_t Top() const { return bounds_.Top; }
    std::int32_t Width() const { return bounds_.Width(); }
    std::int32_t Height() const { return bounds_.Height(); }
    std::int32_t ClientWidth() const { return Width(); }
    std::int32_t ClientHeight() const { return Height(); }
    TRect BoundsRect() const { return bounds_; }
    TRect ClientRect() const { return {0, 0, Width(), Height()}; }
    void SetLeft(std::int32_t left);
    void SetTop(std::int32_t top);
    void SetWidth(std::int32_t width);
    void SetHeight(std::int32_t height);
    // Negative sizes count as 0.
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    // Takes effect when the window is made.
    void SetBorderStyle(TBorderStyle style) { borderStyle_ = style; }

    bool Visible() const { return visible_; }
    // Showing a form that may take input also activates it.
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Makes the form the active form (OnActivate when it was not).
    void SetFocus();

    // A form with a popup parent takes input whenever its parent does (also
    // while the parent is shown modally), is never the active form, and its
    // window is shown without taking the keyboard focus. Set before the
    // window is made; the parent outlives it.
    TForm* PopupParent() const { return popupParent_; }
    void SetPopupParent(TForm* parent) { popupParent_ = parent; }

    // Runs a nested loop until the form closes; other forms take no input
    // meanwhile. Returns the modal result.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    // A modal result other than mrNone ends the modal showing.
    void SetModalResult(int result) { modalResult_ = result; }
    bool Modal() const { return modal_; }
    // Modal form: the showing ends with mrCancel, then OnClose runs and the
    // form is hidden. Main form: OnClose runs, then the application's loop
    // ends. Other forms: OnClose runs, then the form is hidden (caFree: and
    // destroyed at the next turn of the loop). An OnClose that sets caNone
    // keeps the form open.
    void Close();

    std::function<void()> OnCreate;
    std::function<void()> OnActivate;
    std::function<void(TCloseAction& action)> OnClose;
    std::function<void(std::uint16_t key, TShiftState shift)> OnKeyDown;
    std::function<void(TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y)> OnMouseDown;
    std::function<void(TShiftState shift, std::int32_t x, std::int32_t y)> OnMouseMove;

    // Handlers of posted messages by number; a message without one is ignored.
    void SetMessageHandler(std::uint32_t msg, TMessageHandler handler);
    void Dispatch(TMessage& message);

    // Controls and timers owned by the form, in creation order (the order of
    // painting among picture controls and among labels).
    template <class T>
    T& Add(std::string name = {});
    const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }

    // The form's pixels (what the window shows once presented).
    TSurface Pixels() {
        CatchUpAll();
        return surface_;
    }
    // For the canvases of paint boxes: the memory the form draws into now,
    // which they write through their canvas only (see WillDraw).
    TSurface DrawingSurface() const { return surface_; }
    // Marks a rectangle (client coordinates) for repainting.
    void Invalidate(const TRect& rect);
    // True while Invalidate changes nothing: the form is hidden (showing
    // repaints it), has no area, or is marked for repainting whole.
    bool RepaintsAll() const;
    void Invalidate() { Invalidate(ClientRect()); }
    // Marks a rectangle whose pixels changed for presenting.
    void Changed(const TRect& rect);
    // Marks a rectangle a paint box drew over: changed, and the visible labels
    // in it are drawn on top again before it is presented.
    void DrawnOver(const TRect& rect);
    // Every canvas that draws into the form's pixels calls this before it
    // writes into `box` (`whole`: every pixel of it written, none read):
    // where they are the window's memory, the backend may still be reading
    // the frame presented from it, and this waits until it is done. With two
    // window memories it also brings the part of `box` that the memory drawn
    // into lacks up to date, unless it is written whole.
    void WillDraw(const TRect& box, bool whole);
    // For the loop: repaints what is invalid and presents what changed.
    bool PaintPending() const { return !invalid_.Empty() || !changed_.Empty(); }
    bool ServePaint();
    // For the loop: the input events of the form.
    void HandleInput(const TEvent& event);
    // Under the pointer: a visible control that takes pointer events itself.
    bool ControlAt(std::int32_t x, std::int32_t y) const;
    // For the modal loop (Application.cpp): runs the close with its action.
    bool DoClose();
    // For the application: the backend of the form's window is going away;
    // the form takes its pixels back into its own memory and has no window.
    void BackendClosing(const IBackend& backend);

private:
    friend class TApplication;
    void EnsureWindow();
    void DestroyWindow();
    void Resize();
    // Points the surface at the window's memory when the backend gives one,
    // else at memory of the form's own; `keep` copies the pixels over.
    void PlacePixels(bool keep);
    // The window exists on the backend in use.
    bool WindowLive() const;
    void RealignControls();
    void PaintRect(const TRect& rect);
    // Two window memories: the parts `area` of `behind_` copied from the
    // spare memory, and taken off the list; the whole list.
    void CatchUp(const TRect& area);
    void CatchUpAll();
    // After a present from surface_: the next frame is drawn into the other memory.
    void SwapMemory();

    TWindowId id_ = 0;
    IBackend* backend_ = nullptr;  // the backend the window was made on
    bool hasWindow_ = false;
    TRect bounds_{0, 0, 320, 240};
    TColor color_ = clBtnFace;
    TBorderStyle borderStyle_ = bsSizeable;
    TForm* popupParent_ = nullptr;
    bool visible_ = false;
    bool modal_ = false;
    bool closing_ = false;
    int modalResult_ = mrNone;

    struct FreeMemory {
        void operator()(TPixel* pixels) const;
    };
    std::unique_ptr<TPixel[], FreeMemory> own_;  // the form's own pixels, when the window has no memory
    bool windowMemory_ = false;                  // surface_ is the window's memory (CreateSurface)
    TSurface surface_;
    // A second window memory of surface_'s size, or nullptr. While the form
    // draws into surface_ it holds the frame presented last, whole; surface_
    // is older than it in `behind_` (what the last frame drew) and newer in
    // `written_` (what this frame drew so far). Lists may overlap and say too
    // much, never too little.
    TPixel* spare_ = nullptr;
    std::vector<TRect> behind_;
    std::vector<TRect> written_;
    std::vector<TRect> scratch_;
    TCanvas paintCanvas_;
    TRectList invalid_;
    TRectList changed_;
    TRectList drawnOver_;

    std::vector<std::unique_ptr<TControl>> controls_;
    std::vector<std::unique_ptr<TTimer>> timers_;
    std::vector<std::pair<std::uint32_t, TMessageHandler>> handlers_;
};

template <class T>
T& TForm::Add(std::string name) {
    if constexpr (std::is_same_v<T, TTimer>) {
        (void)name;
        timers_.push_back(std::make_unique<TTimer>());
        return *timers_.back();
    } else {
        auto control = std::make_unique<T>(*this);
        T& added = *control;
        added.Name = std::move(name);
        controls_.push_back(std::move(control));
        added.Realigned();
        return added;
    }
}

template <class F>
void TControl::Remeasure(F change) {
    if (MayWait()) {
        if (leftFromRight_ || topFromBottom_) Settle();  // edges count from the size before the change
        change();
        if (align_ == alClient) {
            bounds_ = owner_.ClientRect();  // the corner in force
            leftFromRight_ = topFromBottom_ = false;
        }
        late_ = true;
        return;
    }
    Settle();  // the area before the change, measured before it
    const TRect before = BoundsRect();
    change();
    ResizeNow(before);
}

// Queues a message for the form and returns at once.
inline void PostMessage(const TForm& form, std::uint32_t msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
    Application.PostMessage(form, msg, wParam, lParam);
}

// The primary display, and every monitor of the desktop.
struct TScreen {
    std::int32_t Width() const;
    std::int32_t Height() const;
    // The backend's monitors; one of 0 x 0 without a backend.
    std::vector<TMonitor> Monitors() const;
    // The primary one of them (the first when none says it is).
    TMonitor PrimaryMonitor() const;
};
extern TScreen Screen;

// The cursor display counter: one step up (true) or down (false); returns the
// new count. The cursor shows while the count is 0 or more.
int ShowCursor(bool show);
// Every pointer event goes to the form's own handlers until released.
void SetCapture(TForm& form);
void ReleaseCapture();
// Places the form above all windows that are not topmost; bounds unchanged.
void SetTopmost(TForm& form);
// Tells the system that a screen saver is running (true) or stopped.
void SetScreenSaverRunning(bool running);

}  // namespace vantorel
