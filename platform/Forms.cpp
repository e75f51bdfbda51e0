// Canvas forms, their controls and the compositor that repaints invalidated
// rectangles; the window services that go through the backend.
#include "platform/Forms.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/Platform.h"

namespace vantorel {

// Changes to controls and forms end as rectangles in three lists of the form: areas to repaint,
// areas whose pixels changed, and areas a paint box drew over. ServePaint empties them in one
// turn: it puts labels back over paint box output, repaints the invalid areas, then presents what
// changed. Pixels lie in the form's own memory or in one or two memories of the window, and
// PlacePixels chooses between them and points the canvases there. With two memories, WillDraw must
// run before a write so that the memory drawn into catches up with the frame last presented, and
// SwapMemory exchanges the two after a present.
TScreen Screen;

namespace {

std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Bounds from a corner and a size; negative sizes count as 0, sums are cut to 32 bits.
TRect MakeBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    // The sum is formed in 64 bits before the cut: left 2147483000 with width 1000 gives
    // 2147484000, which becomes right edge 2147483647, so the box is 647 wide instead of wrapping
    // to a negative edge.
    return {left, top, Clamp32(std::int64_t{left} + std::max(0, width)),
            Clamp32(std::int64_t{top} + std::max(0, height))};
}

// The product is taken in 64 bits because 65536 x 65536 already exceeds 32 bits.
std::int64_t Area(const TRect& r) { return r.IsEmpty() ? 0 : std::int64_t{r.Width()} * r.Height(); }

// Shared edges count as inside, so a rectangle contains its equal. That is what drops duplicates
// in TRectList::Add and lets RepaintsAll recognise an exact client rectangle.
bool Contains(const TRect& outer, const TRect& inner) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

}  // namespace

// An empty operand is left out because its edges would otherwise stretch the result towards a
// place where nothing is marked.
TRect UnionRect(const TRect& a, const TRect& b) {
    if (a.IsEmpty()) return b.IsEmpty() ? TRect{} : b;
    if (b.IsEmpty()) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

TRect IntersectRect(const TRect& a, const TRect& b) {
    const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                  std::min(a.Bottom, b.Bottom)};
    // Rectangles that do not meet give crossed edges: columns 0..10 and 20..30 yield Left 20,
    // Right 10. Callers get the default rectangle instead of such a result.
    return r.IsEmpty() ? TRect{} : r;
}

// ---- rectangle list --------------------------------------------------------

void TRectList::Add(const TRect& rect) {
    if (rect.IsEmpty()) return;
    for (std::size_t i = 0; i < count_; ++i)
        if (Contains(rects_[i], rect)) return;
    // Compacts in place: kept stays at or below i, so no entry is overwritten before it has been
    // looked at. If anything was dropped here, there is room for the new rectangle below.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i)
        if (!Contains(rect, rects_[i])) rects_[kept++] = rects_[i];
    count_ = kept;
    if (count_ < kCapacity) {
        rects_[count_++] = rect;
        return;
    }
    std::size_t best = 0;
    std::int64_t bestGrowth = std::numeric_limits<std::int64_t>::max();
    // Growth is the area repainted for nothing extra to the entry. For a new {10,0,20,10}, the
    // entry {0,0,10,10} grows by 200 - 100 = 100, while {100,100,110,110} would grow by 11000 -
    // 100 = 10900, so the first is taken. On a tie the earlier entry wins.
    for (std::size_t i = 0; i < count_; ++i) {
        const std::int64_t growth = Area(UnionRect(rects_[i], rect)) - Area(rects_[i]);
        if (growth < bestGrowth) bestGrowth = growth, best = i;
    }
    // The grown entry may now overlap or cover others, which stay in the list; the cost is
    // repeated painting, not a lost area.
    rects_[best] = UnionRect(rects_[best], rect);
}

// ---- controls --------------------------------------------------------------

TRect TControl::BoundsRect() const {
    // Under alClient the stored bounds are neither used nor settled; they are kept for the time
    // the alignment is taken off again.
    if (align_ == alClient) return owner_.ClientRect();
    Settle();
    return bounds_;
}

// Setting one near edge ends only that axis's wait for a far edge. The other axis passes its
// stored value along with its flag, because while the size is late bounds_.Top may hold a bottom
// edge.
void TControl::SetLeft(std::int32_t left) {
    Place(left, false, bounds_.Top, topFromBottom_, bounds_.Width(), bounds_.Height());
}
void TControl::SetTop(std::int32_t top) {
    Place(bounds_.Left, leftFromRight_, top, false, bounds_.Width(), bounds_.Height());
}
void TControl::SetWidth(std::int32_t width) {
    Place(bounds_.Left, leftFromRight_, bounds_.Top, topFromBottom_, width, bounds_.Height());
}
void TControl::SetHeight(std::int32_t height) {
    Place(bounds_.Left, leftFromRight_, bounds_.Top, topFromBottom_, bounds_.Width(), height);
}
void TControl::SetRight(std::int32_t right) {
    Place(right, true, bounds_.Top, topFromBottom_, bounds_.Width(), bounds_.Height());
}
void TControl::SetBottom(std::int32_t bottom) {
    Place(bounds_.Left, leftFromRight_, bottom, true, bounds_.Width(), bounds_.Height());
}

void TControl::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    Place(left, false, top, false, width, height);
}

// Both conditions are needed: the size must follow from the corner alone, and there must be no old
// or new area to invalidate, since computing that area would need the size at once.
bool TControl::MayWait() const { return SizesLate() && (!visible_ || owner_.RepaintsAll()); }

void TControl::Place(std::int32_t left, bool leftFromRight, std::int32_t top, bool topFromBottom, std::int32_t width,
                     std::int32_t height) {
    if (MayWait()) {
        // The size comes from the corner alone, and nothing is invalidated now.
        bounds_ = {left, top, left, top};
        late_ = true;
        leftFromRight_ = leftFromRight;
        topFromBottom_ = topFromBottom;
        return;
    }
    // A far edge given now, or left from before, counts from the size in force.
    Settle();
    // The arguments were copied before Settle, so left still holds the right edge and the flag is
    // still true even though Settle has cleared the members. The width used is the settled one,
    // not the one asked for: right edge 200 with width 60 gives left 140.
    if (leftFromRight) left = static_cast<std::int32_t>(std::int64_t{left} - bounds_.Width());
    if (topFromBottom) top = static_cast<std::int32_t>(std::int64_t{top} - bounds_.Height());
    ChangeBounds(MakeBounds(left, top, width, height));
}

void TControl::Settle() const {
    if (!late_) return;
    TRect bounds = bounds_;
    // The size is first taken on a copy, only to turn far edges into near ones. With a right edge
    // of 200 and a measured width of 60, Left becomes 140, and the second AdjustBounds then builds
    // the box 140..200.
    if (leftFromRight_ || topFromBottom_) {
        TRect sized = bounds;
        AdjustBounds(sized);
        if (leftFromRight_) bounds.Left = static_cast<std::int32_t>(std::int64_t{bounds.Left} - sized.Width());
        if (topFromBottom_) bounds.Top = static_cast<std::int32_t>(std::int64_t{bounds.Top} - sized.Height());
    }
    AdjustBounds(bounds);
    // Members are written only after measuring has succeeded; if AdjustBounds throws, the control
    // stays late with its corner and flags intact, and the next read tries again.
    bounds_ = bounds;
    late_ = leftFromRight_ = topFromBottom_ = false;
}

void TControl::ChangeBounds(TRect bounds) {
    // Adjusting comes before the comparison, so asking a self-sizing control for another width
    // ends here without a repaint when its measured box is the same.
    AdjustBounds(bounds);
    if (bounds == bounds_) return;
    const TRect before = BoundsRect();
    bounds_ = bounds;
    Moved(before);
}

// The old box serves as the request: for a self-sizing control only its corner counts, and
// AdjustBounds derives the new size from what has just changed.
void TControl::ResizeNow(const TRect& before) {
    ChangeBounds(before);
    // What is drawn changes even when the box keeps its size.
    Invalidate();
}

void TControl::Moved(const TRect& before) {
    const TRect after = BoundsRect();
    if (before == after) return;
    if (visible_) {
        owner_.Invalidate(before);
        owner_.Invalidate(after);
    }
    // Told for hidden controls too, because a paint box draws while hidden and its canvas must
    // follow the new position.
    Realigned();
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    // Must be read before align_ changes, since BoundsRect answers according to the alignment.
    const TRect before = BoundsRect();
    align_ = align;
    Moved(before);
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    // Goes to the form directly because the control's own Invalidate ignores a control that has
    // just been hidden, whose old area still needs repainting. The test comes first so that a
    // label's bounds, and with them its text, are not measured for nothing.
    if (!owner_.RepaintsAll()) owner_.Invalidate(BoundsRect());
}

void TControl::Invalidate() const {
    if (visible_ && !owner_.RepaintsAll()) owner_.Invalidate(BoundsRect());
}

TImage::~TImage() = default;

void TImage::SetPicture(std::unique_ptr<TGraphic> picture) {
    // The previous picture is destroyed here, so a canvas reference obtained from it through
    // Canvas() ends too. bitmap_ owns nothing; it points into picture_ and is null for no picture
    // or another kind of graphic.
    picture_ = std::move(picture);
    bitmap_ = dynamic_cast<TBitmap*>(picture_.get());
    // Drawing on a shown bitmap shows at the next repaint, scaled like the rest.
    if (bitmap_) bitmap_->Canvas().SetChangeHook([this](const TRect&) { Invalidate(); });
    Invalidate();
}

TCanvas& TImage::Canvas() {
    // The bitmap keeps this size. If the control is later widened from 100 to 200 pixels, Paint
    // stretches the same bitmap to double width.
    if (!picture_) SetPicture(std::make_unique<TBitmap>(Width(), Height()));
    if (!bitmap_) throw Exception("Can only modify an image if it contains a bitmap");
    return bitmap_->Canvas();
}

void TImage::Paint(TCanvas& canvas, const TRect& rect) {
    if (!picture_ || picture_->Empty()) return;
    const TRect bounds = BoundsRect();
    const TRect clip = IntersectRect(rect, bounds);
    if (clip.IsEmpty()) return;
    canvas.SetClipRect(clip);
    // The picture is scaled to the whole box and only the clip limits it to the repainted part, so
    // a partial repaint lines up with the pixels around it.
    canvas.StretchDraw(bounds, *picture_);
}

TPaintBox::TPaintBox(TForm& owner) : TControl(owner) {
    canvas_.SetChangeHook([&owner](const TRect& rect) { owner.DrawnOver(rect); });
    canvas_.SetWriteHook([&owner](const TRect& box, bool whole) { owner.WillDraw(box, whole); });
    Realigned();
}

void TPaintBox::Realigned() {
    // Runs after SwapMemory as well: a canvas left on the old pointer would write into the memory
    // holding the frame just presented. Origin and clip are set anew on each call, which discards
    // a clip the drawing code had set.
    const TSurface pixels = Owner().DrawingSurface();
    if (canvas_.Surface().Pixels != pixels.Pixels || canvas_.Surface().Width != pixels.Width ||
        canvas_.Surface().Height != pixels.Height)
        canvas_.SetSurface(pixels);
    const TRect bounds = BoundsRect();
    canvas_.SetOrigin(bounds.Left, bounds.Top);
    canvas_.SetClipRect(bounds);
}

TLabel::TLabel(TForm& owner) : TControl(owner) { SetBounds(0, 0, 0, 0); }  // sized to the empty text

// Only the corner of the incoming box is used, as SizesLate promises; a requested width or height
// has no effect. Without a font service the size is 0 x 0.
void TLabel::AdjustBounds(TRect& bounds) const {
    TTextSize size;
    if (Platform.Fonts) {
        const TFontSpec face{font_.Name, font_.Height, font_.Bold};
        size = Platform.Fonts->Measure(face, caption_.empty() ? std::string_view(" ") : std::string_view(caption_));
    }
    bounds = MakeBounds(bounds.Left, bounds.Top, size.Width, size.Height);
}

void TLabel::SetCaption(std::string caption) {
    if (caption == caption_) return;
    // The assignment is handed over as a function so that Remeasure can take the old area with the
    // old text before it is replaced.
    Remeasure([&] { caption_ = std::move(caption); });
}

void TLabel::SetFont(const TFont& font) {
    Remeasure([&] { font_ = font; });
}

void TLabel::Paint(TCanvas& canvas, const TRect& rect) {
    // Leaves before the bounds are read, so a label without text is not measured by a repaint.
    if (!Platform.Fonts || caption_.empty()) return;
    const TRect bounds = BoundsRect();
    const TRect clip = IntersectRect(rect, bounds);
    if (clip.IsEmpty()) return;
    canvas.SetClipRect(clip);
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font = font_;
    canvas.TextOut(bounds.Left, bounds.Top, caption_);
}

// ---- forms -----------------------------------------------------------------

TForm::TForm() {
    // The hook is in place before anything can be drawn. Resize then finds no window and gives the
    // form its own memory, 320 x 240 = 76800 pixels at the default bounds.
    paintCanvas_.SetWriteHook([this](const TRect& box, bool whole) { WillDraw(box, whole); });
    Application.RegisterForm(*this);
    Resize();
}

TForm::~TForm() {
    if (Application.CaptureForm() == this) ReleaseCapture();
    timers_.clear();
    // The controls go before the window because DestroyWindow may move the pixels and realign the
    // controls; by then none are left to call.
    controls_.clear();
    DestroyWindow();
    Application.UnregisterForm(*this);
}

TWindowId TForm::Handle() {
    EnsureWindow();
    return id_;
}

void TForm::EnsureWindow() {
    if (hasWindow_ || !Platform.Backend) return;
    IBackend* backend = Platform.Backend;
    // Raises when it cannot; no window then.
    backend->CreateWindow(id_, {bounds_, borderStyle_, popupParent_ == nullptr});
    // Both members are set before PlacePixels, because WindowLive tests them and only a live
    // window is asked for memory. Pixels drawn before the window existed are carried over.
    backend_ = backend;
    hasWindow_ = true;
    try {
        PlacePixels(true);
    } catch (...) {
        // A window without its pixels is no window: nothing runs on it.
        backend->DestroyWindow(id_);
        hasWindow_ = false;
        backend_ = nullptr;
        throw;
    }
}

void TForm::DestroyWindow() {
    // Taken before hasWindow_ is cleared, which PlacePixels needs so that it chooses the form's
    // own memory. If the backend has been replaced, live is false and the old window memory is not
    // read.
    const bool live = WindowLive();
    if (windowMemory_) {
        // The window's memory goes with it: the pixels move into the form's own.
        hasWindow_ = false;
        PlacePixels(live);
    }
    // A window made on a backend that has gone since is gone with it.
    if (live) backend_->DestroyWindow(id_);
    hasWindow_ = false;
    backend_ = nullptr;
}

// The backend still exists at this point, so the pixels can be copied out of its memory. Forms
// whose window was made on another backend are left alone.
void TForm::BackendClosing(const IBackend& backend) {
    if (!hasWindow_ || backend_ != &backend) return;
    if (windowMemory_) {
        hasWindow_ = false;
        PlacePixels(true);
    }
    hasWindow_ = false;
    backend_ = nullptr;
}

bool TForm::WindowLive() const { return hasWindow_ && backend_ == Platform.Backend; }

// Matches the calloc in PlacePixels; delete[] on that memory would be undefined.
void TForm::FreeMemory::operator()(TPixel* pixels) const { std::free(pixels); }

void TForm::PlacePixels(bool keep) {
    if (keep) CatchUpAll();  // surface_ whole before it is copied
    const TSurface before = surface_;
    const std::int32_t width = Width(), height = Height();
    TSurface after{};
    bool windowMemory = false;
    TPixel* second = nullptr;
    std::unique_ptr<TPixel[], FreeMemory> own;
    if (width > 0 && height > 0) {
        const TWindowSurface memory = WindowLive() ? backend_->CreateSurface(id_, width, height) : TWindowSurface{};
        if (memory.Bits) {
            after = {memory.Bits, width, height, memory.Stride};
            windowMemory = true;
            second = memory.Second;
        } else if (windowMemory_ || !own_) {
            // calloc: large blocks come as untouched zero pages, so nothing is written here.
            own.reset(static_cast<TPixel*>(std::calloc(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                                       sizeof(TPixel))));
            if (!own) throw std::bad_alloc();
            after = {own.get(), width, height, width};
        } else {
            // Reuse relies on own_ having the current size. Resize keeps that true by dropping
            // own_ before it calls PlacePixels.
            after = surface_;  // the form's own memory already holds them
        }
    }
    // Copied row by row because the two strides may differ, and only over the size both have in
    // common.
    if (keep && !before.IsEmpty() && !after.IsEmpty() && after.Pixels != before.Pixels) {
        const std::int32_t rows = std::min(before.Height, after.Height);
        const std::size_t count = static_cast<std::size_t>(std::min(before.Width, after.Width));
        for (std::int32_t y = 0; y < rows; ++y) std::copy_n(before.Row(y), count, after.Row(y));
    }
    // Comes after the copy, since the assignment frees the old memory. When the old memory is
    // reused, none of the three conditions holds and own_ stays as it is.
    if (own || windowMemory || after.IsEmpty()) own_ = std::move(own);
    windowMemory_ = windowMemory;
    surface_ = after;
    // The second memory's content is undefined: the first frame drawn into it catches up everywhere.
    spare_ = second;
    behind_.clear();
    written_.clear();
    // SwapMemory turns written_ into behind_, so marking everything written now makes the second
    // memory count as outdated everywhere once it is drawn into.
    if (spare_) written_.push_back(ClientRect());
    paintCanvas_.SetSurface(surface_);
    RealignControls();
}

void TForm::SetLeft(std::int32_t left) { SetBounds(left, Top(), Width(), Height()); }
void TForm::SetTop(std::int32_t top) { SetBounds(Left(), top, Width(), Height()); }
void TForm::SetWidth(std::int32_t width) { SetBounds(Left(), Top(), width, Height()); }
void TForm::SetHeight(std::int32_t height) { SetBounds(Left(), Top(), Width(), height); }

void TForm::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    const TRect bounds = MakeBounds(left, top, width, height);
    if (bounds == bounds_) return;
    const bool resized = bounds.Width() != bounds_.Width() || bounds.Height() != bounds_.Height();
    // Stored before the calls below because PlacePixels reads the size from bounds_; the window is
    // resized before memory of the new size is requested. A mere move keeps the pixels.
    bounds_ = bounds;
    if (WindowLive()) backend_->SetWindowBounds(id_, bounds_);
    if (resized) Resize();
}

// Old memory is dropped first, or PlacePixels would reuse it at the wrong size. The lists are
// cleared because their rectangles belong to the old client area.
void TForm::Resize() {
    // A new size gets new memory (its content undefined) and is repainted whole.
    own_.reset();
    windowMemory_ = false;
    surface_ = {};
    PlacePixels(false);
    invalid_.Clear();
    changed_.Clear();
    drawnOver_.Clear();
    Invalidate();
}

void TForm::RealignControls() {
    for (auto& control : controls_) control->Realigned();
}

void TForm::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Invalidate();
}

void TForm::SetVisible(bool visible) {
    if (visible == visible_) return;
    if (visible) {
        // Comes before visible_ is set, so an error leaves the form hidden; Invalidate must follow
        // the change because it ignores hidden forms.
        EnsureWindow();
        visible_ = true;
        if (WindowLive()) backend_->SetWindowVisible(id_, true);
        Invalidate();
        if (!popupParent_ && Application.TakesInput(*this)) Application.ActivateForm(*this);
    } else {
        visible_ = false;
        invalid_.Clear();
        changed_.Clear();
        drawnOver_.Clear();
        if (WindowLive()) backend_->SetWindowVisible(id_, false);
        Application.FormHidden(*this);
    }
}

void TForm::SetFocus() {
    if (visible_ && !popupParent_ && Application.TakesInput(*this)) Application.ActivateForm(*this);
}

int TForm::ShowModal() {
    if (visible_ || modal_) throw Exception("Cannot make a visible window modal");
    return Application.RunModal(*this);
}

bool TForm::DoClose() {
    // A Close called from within OnClose ends here, so the handler is not entered twice. A true
    // result tells the caller to go on with the close; false means it was refused or is already
    // under way.
    if (closing_) return false;
    closing_ = true;
    TCloseAction action = caHide;
    // An error in the handler is reported; the close goes on with the action as it stands.
    if (OnClose) Application.Guard([&] { OnClose(action); });
    closing_ = false;
    if (action == caNone) return false;
    if (action == caFree) Application.ReleaseLater(*this);
    return true;
}

void TForm::Close() {
    // Only the result is set here; the modal loop sees it and runs DoClose itself.
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!DoClose()) return;
    if (Application.MainForm() == this) {
        Application.Terminate();
        return;
    }
    Hide();
}

void TForm::SetMessageHandler(std::uint32_t msg, TMessageHandler handler) {
    // Keeps at most one entry per number, so Dispatch can stop at its first match. An empty
    // handler stays listed and makes the message ignored.
    for (auto& entry : handlers_) {
        if (entry.first == msg) {
            entry.second = std::move(handler);
            return;
        }
    }
    handlers_.emplace_back(msg, std::move(handler));
}

void TForm::Dispatch(TMessage& message) {
    for (auto& entry : handlers_) {
        if (entry.first == message.Msg) {
            if (entry.second) entry.second(message);
            return;
        }
    }
}

bool TForm::ControlAt(std::int32_t x, std::int32_t y) const {
    for (const auto& control : controls_) {
        if (!control->Visible()) continue;
        const TRect r = control->BoundsRect();
        // Right and bottom edges are outside: a control spanning 10..30 takes x = 29 but not 30,
        // so neighbours sharing an edge do not both claim a point.
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return true;
    }
    return false;
}

void TForm::HandleInput(const TEvent& event) {
    // Handled before the input test so that a form barred from input by a modal one still repaints
    // its exposed areas.
    if (event.Kind == TEventKind::Expose) {
        Invalidate(event.Area);
        return;
    }
    if (!Application.TakesInput(*this)) return;
    switch (event.Kind) {
        case TEventKind::KeyDown:
            if (OnKeyDown) OnKeyDown(event.Key, event.Shift);
            break;
        case TEventKind::MouseDown:
        case TEventKind::MouseMove:
            // Without the capture, a control under the pointer takes the event (and has no handler).
            if (Application.CaptureForm() != this && ControlAt(event.X, event.Y)) break;
            if (event.Kind == TEventKind::MouseDown) {
                if (OnMouseDown) OnMouseDown(event.Button, event.Shift, event.X, event.Y);
            } else if (OnMouseMove) {
                OnMouseMove(event.Shift, event.X, event.Y);
            }
            break;
        default:
            break;
    }
}

void TForm::Invalidate(const TRect& rect) {
    if (!visible_) return;  // showing repaints everything
    invalid_.Add(IntersectRect(rect, ClientRect()));
}

bool TForm::RepaintsAll() const {
    if (!visible_) return true;
    const TRect all = ClientRect();
    if (all.IsEmpty()) return true;
    // Only a single entry covering the whole client area counts. Two halves that together cover it
    // give false, which merely costs some extra measuring and invalidating.
    for (const TRect& rect : invalid_)
        if (Contains(rect, all)) return true;
    return false;
}

void TForm::Changed(const TRect& rect) {
    if (!visible_) return;
    changed_.Add(IntersectRect(rect, ClientRect()));
}

void TForm::DrawnOver(const TRect& rect) {
    if (!visible_) return;
    // Needed besides drawnOver_: PaintPending looks at the invalid and changed lists only, and the
    // area has to be presented even where no label meets it.
    Changed(rect);
    drawnOver_.Add(IntersectRect(rect, ClientRect()));
}

namespace {

// Lists longer than this are cut short: written_ to its bounding box (saying
// too much is safe), behind_ by catching up with all of it.
constexpr std::size_t kMemoryListLimit = 64;

// `region` without `cut`: each rectangle that meets it leaves up to four
// pieces; `kept` is room for the result, so that nothing is allocated once
// both have grown.
void Subtract(std::vector<TRect>& region, const TRect& cut, std::vector<TRect>& kept) {
    if (cut.IsEmpty()) return;
    kept.clear();
    for (const TRect& r : region) {
        // Example: {0,0,100,100} without {20,30,60,70} leaves {0,0,100,30} above, {0,70,100,100}
        // below, {0,30,20,70} to the left and {60,30,100,70} to the right. The pieces do not
        // overlap.
        const TRect common = IntersectRect(r, cut);
        if (common.IsEmpty()) {
            kept.push_back(r);
            continue;
        }
        if (r.Top < common.Top) kept.push_back({r.Left, r.Top, r.Right, common.Top});
        if (common.Bottom < r.Bottom) kept.push_back({r.Left, common.Bottom, r.Right, r.Bottom});
        if (r.Left < common.Left) kept.push_back({r.Left, common.Top, common.Left, common.Bottom});
        if (common.Right < r.Right) kept.push_back({common.Right, common.Top, r.Right, common.Bottom});
    }
    region.swap(kept);
}

}  // namespace

void TForm::WillDraw(const TRect& box, bool whole) {
    if (!windowMemory_) return;
    // Must precede the catching up below, which itself writes into this memory.
    if (WindowLive()) backend_->BeforeDraw(id_, surface_.Pixels);
    if (!spare_) return;
    if (whole) {
        // A box that will be written whole needs no old pixels, so it is just crossed off.
        // Splitting can lengthen the list, hence the limit.
        Subtract(behind_, box, scratch_);
        if (behind_.size() > kMemoryListLimit) CatchUpAll();
    } else {
        CatchUp(box);
    }
    // Recorded in both cases: the other memory will lack this box after the next swap.
    written_.push_back(box);
    if (written_.size() > kMemoryListLimit) {
        TRect bounds = written_.front();
        for (const TRect& r : written_) bounds = UnionRect(bounds, r);
        written_.assign(1, bounds);
    }
}

void TForm::CatchUp(const TRect& area) {
    const TRect all = ClientRect();
    for (const TRect& r : behind_) {
        const TRect part = IntersectRect(IntersectRect(r, area), all);
        if (part.IsEmpty()) continue;
        const std::size_t count = static_cast<std::size_t>(part.Width());
        for (std::int32_t y = part.Top; y < part.Bottom; ++y) {
            // One offset serves both memories because they share size and stride: row 2, column 5
            // at stride 320 is pixel 645 in either.
            const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y) * surface_.Stride + part.Left;
            std::copy_n(spare_ + row, count, surface_.Pixels + row);
        }
    }
    Subtract(behind_, area, scratch_);
}

void TForm::CatchUpAll() {
    if (!spare_ || behind_.empty()) return;
    CatchUp(ClientRect());
    // Drops remainders outside the client area, which CatchUp clips away but does not take off the
    // list. The copied parts are not added to written_, as both memories now agree there.
    behind_.clear();
}

void TForm::SwapMemory() {
    std::swap(surface_.Pixels, spare_);
    // Relies on behind_ having been emptied by CatchUpAll before the present. What this frame
    // wrote is then exactly what the memory now drawn into lacks.
    behind_.swap(written_);
    written_.clear();
    paintCanvas_.SetSurface(surface_);
    RealignControls();
}

void TForm::PaintRect(const TRect& rect) {
    // Origin, clip and brush are set anew because the controls share this canvas and leave their
    // own settings on it; a label, for instance, leaves a clear brush.
    paintCanvas_.SetOrigin(0, 0);
    paintCanvas_.SetClipRect(rect);
    paintCanvas_.Brush.Style = TBrushStyle::bsSolid;
    paintCanvas_.Brush.Color = color_;
    paintCanvas_.FillRect(rect);
    for (auto& control : controls_)
        if (control->Visible() && !control->PaintsOverPictures()) control->Paint(paintCanvas_, rect);
    for (auto& control : controls_)
        if (control->Visible() && control->PaintsOverPictures()) control->Paint(paintCanvas_, rect);
}

bool TForm::ServePaint() {
    if (!visible_) {
        invalid_.Clear();
        changed_.Clear();
        drawnOver_.Clear();
        return false;
    }
    // The labels a paint box drew over go on top of its pixels again (only
    // their glyphs, once), before the repaints, which draw their own labels.
    paintCanvas_.SetOrigin(0, 0);
    for (const TRect& rect : drawnOver_) {
        for (auto& control : controls_) {
            if (!control->Visible() || !control->PaintsOverPictures()) continue;
            if (IntersectRect(rect, control->BoundsRect()).IsEmpty()) continue;
            Application.Guard([&] { control->Paint(paintCanvas_, rect); });
        }
    }
    drawnOver_.Clear();
    // Taken off the list first: a repaint that fails is reported once, not at every turn.
    TRect rects[TRectList::kCapacity];
    // Works on a copy, so an area invalidated while painting goes into the emptied list and waits
    // for the next turn.
    const std::size_t count = invalid_.Count();
    std::copy(invalid_.begin(), invalid_.end(), rects);
    invalid_.Clear();
    for (std::size_t i = 0; i < count; ++i) {
        Application.Guard([&] { PaintRect(rects[i]); });
        changed_.Add(rects[i]);
    }
    if (changed_.Empty()) return count > 0;
    // Without a live window the changes are dropped from the list below all the same; the pixels
    // remain in the form's memory.
    if (WindowLive()) {
        CatchUpAll();  // the frame whole in the memory presented from
        const TWindowPixels pixels{surface_.Pixels, surface_.Width, surface_.Height,
                                   static_cast<std::int32_t>(surface_.Stride)};
        backend_->Present(id_, pixels, changed_.Data(), changed_.Count());
        if (spare_) SwapMemory();
    }
    changed_.Clear();
    Application.NotePresented();
    return true;
}

// ---- window services -------------------------------------------------------

std::int32_t TScreen::Width() const { return Platform.Backend ? Platform.Backend->ScreenSize().Width : 0; }
std::int32_t TScreen::Height() const { return Platform.Backend ? Platform.Backend->ScreenSize().Height : 0; }

std::vector<TMonitor> TScreen::Monitors() const {
    // Gives callers one element to work with even when there is no backend.
    if (!Platform.Backend) return {TMonitor{{}, true}};
    return Platform.Backend->Monitors();
}

TMonitor TScreen::PrimaryMonitor() const {
    const std::vector<TMonitor> monitors = Monitors();
    for (const TMonitor& monitor : monitors)
        if (monitor.Primary) return monitor;
    return monitors.empty() ? TMonitor{{}, true} : monitors.front();
}

int ShowCursor(bool show) { return Platform.Backend ? Platform.Backend->ShowCursor(show) : 0; }

void SetCapture(TForm& form) {
    // Handle comes first because the window may not exist yet. The form is also recorded with the
    // application, which is what HandleInput consults to let pointer events pass over controls.
    const TWindowId window = form.Handle();
    if (Platform.Backend) Platform.Backend->SetCapture(window);
    Application.SetCaptureForm(&form);
}

void ReleaseCapture() {
    if (Platform.Backend) Platform.Backend->ReleaseCapture();
    Application.SetCaptureForm(nullptr);
}

void SetTopmost(TForm& form) {
    const TWindowId window = form.Handle();
    if (Platform.Backend) Platform.Backend->SetTopmost(window);
}

void SetScreenSaverRunning(bool running) {
    if (Platform.Backend) Platform.Backend->SetScreenSaverRunning(running);
}

}  // namespace vantorel
