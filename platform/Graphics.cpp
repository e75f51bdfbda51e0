// Canvas drawing on 32-bit surfaces and the off-screen bitmap.
#include "platform/Graphics.h"

#include <algorithm>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/PixelRows.h"
#include "platform/Platform.h"

namespace vantorel {

// Rectangles are moved into 64-bit surface coordinates before clipping, so that
// no origin offset or extreme rectangle can overflow.
struct TCanvas::Box {
    // Right and Bottom are exclusive, so a box covers [Left, Right) by [Top, Bottom). The zero
    // defaults make an empty box.
    std::int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;

    // Inverted boxes count as empty too. Width and Height can be negative until this has been
    // checked.
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    std::int64_t Width() const { return Right - Left; }
    std::int64_t Height() const { return Bottom - Top; }
    // Disjoint boxes are not normalised: [0, 10) with [20, 30) gives Left 20 and Right 10, which
    // IsEmpty then reports.
    Box Intersect(const Box& other) const {
        return {std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
                std::min(Bottom, other.Bottom)};
    }
    // Narrows without a check, so the box must already be clipped to something that fits 32-bit
    // coordinates, such as the surface.
    TRect ToRect() const {
        return {static_cast<std::int32_t>(Left), static_cast<std::int32_t>(Top), static_cast<std::int32_t>(Right),
                static_cast<std::int32_t>(Bottom)};
    }
    // The 64-bit offsets make the additions 64-bit: a Left of 2147483647 with an origin of 10
    // becomes 2147483657 instead of wrapping.
    static Box Of(const TRect& r, std::int64_t dx = 0, std::int64_t dy = 0) {
        return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
    }
};

namespace {

// floor(a * b / d) and its remainder, with a * b needing up to 128 bits.
struct QuotientRemainder {
    std::uint64_t Quotient;
    std::uint64_t Remainder;
};

// d must not be 0, and the quotient must fit 64 bits.
QuotientRemainder MulDiv(std::uint64_t a, std::uint64_t b, std::uint64_t d) {
#if defined(__SIZEOF_INT128__)
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return {static_cast<std::uint64_t>(product / d), static_cast<std::uint64_t>(product % d)};
#else
    // Schoolbook product into two words, then bitwise long division.
    const std::uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32, bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
    const std::uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    // Three values below 2^32 are summed, so this cannot overflow. The part above 32 bits is the
    // carry that goes into hi.
    const std::uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    std::uint64_t hi = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
    std::uint64_t lo = (mid << 32) | (ll & 0xFFFFFFFFu);
    std::uint64_t q = 0, r = 0;
    for (int bit = 127; bit >= 0; --bit) {
        // r can come close to 2^64 when d is large, so the bit about to be shifted out is saved
        // first. If it was set, the true remainder exceeds d, and the wrapping subtraction below
        // still gives the right 64-bit result.
        const bool top = (r >> 63) != 0;
        r = (r << 1) | ((bit >= 64 ? hi >> (bit - 64) : lo >> bit) & 1u);
        q <<= 1;
        if (top || r >= d) {
            r -= d;
            q |= 1u;
        }
    }
    return {q, r};
#endif
}

// Nearest-pixel map of n destination positions starting at position `first` of a
// run of `destLength` onto a run of `sourceLength`: source floor((2i+1) * source
// / (2 * dest)), stepped without a division per position.
class NearestStepper {
public:
    // destLength must be positive. Only the start needs the wide product. Stretching 2 source
    // pixels over 4 gives denominator 8, start 0 remainder 2 and step 0 remainder 4, so the values
    // run 0, 0, 1, 1. Shrinking 4 onto 2 gives 1, 3.
    NearestStepper(std::int64_t first, std::int64_t sourceLength, std::int64_t destLength)
        : denominator_(2 * static_cast<std::uint64_t>(destLength)) {
        const auto start = MulDiv(2 * static_cast<std::uint64_t>(first) + 1, static_cast<std::uint64_t>(sourceLength),
                                  denominator_);
        value_ = static_cast<std::int64_t>(start.Quotient);
        remainder_ = start.Remainder;
        // Moving one destination position on adds 2 to (2i+1), so the numerator grows by twice the
        // source length.
        const std::uint64_t step = 2 * static_cast<std::uint64_t>(sourceLength);
        stepQuotient_ = static_cast<std::int64_t>(step / denominator_);
        stepRemainder_ = step % denominator_;
    }
    std::int64_t Value() const { return value_; }
    void Next() {
        value_ += stepQuotient_;
        remainder_ += stepRemainder_;
        // Both remainders are below the denominator, so their sum is below twice it and a single
        // subtraction restores the invariant.
        if (remainder_ >= denominator_) {
            remainder_ -= denominator_;
            ++value_;
        }
    }

private:
    std::uint64_t denominator_;
    std::int64_t value_ = 0;
    std::uint64_t remainder_ = 0;
    std::int64_t stepQuotient_ = 0;
    std::uint64_t stepRemainder_ = 0;
};

// Mixes the three low bytes separately and rounds to nearest through the added 127: front 200 over
// back 100 at alpha 64 gives (12800 + 19100 + 127) / 255 = 125. A mixed pixel has a zero top byte,
// while alpha 0 and 255 return their pixel unchanged, top byte included.
inline TPixel Blend(TPixel back, TPixel front, std::uint32_t alpha) {
    if (alpha == 255) return front;
    if (alpha == 0) return back;
    const std::uint32_t inverse = 255 - alpha;
    auto channel = [&](int shift) {
        const std::uint32_t f = (front >> shift) & 0xFFu, b = (back >> shift) & 0xFFu;
        return ((f * alpha + b * inverse + 127) / 255) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

}  // namespace

// ---------------------------------------------------------------- TCanvas

TCanvas::TCanvas(const TSurface& surface) { SetSurface(surface); }

// Attaching a surface discards the previous clip and origin, so both must be set again afterwards.
// The column map gets one entry per surface column, which is the most Stretch can need for a
// visible run.
void TCanvas::SetSurface(const TSurface& surface) {
    surface_ = surface.IsEmpty() ? TSurface{} : surface;
    clip_ = {0, 0, surface_.Width, surface_.Height};
    originX_ = originY_ = 0;
    columnMap_.resize(static_cast<std::size_t>(surface_.Width));
}

void TCanvas::SetOrigin(std::int32_t x, std::int32_t y) {
    originX_ = x;
    originY_ = y;
}

// Takes surface coordinates, so the origin plays no part. The new clip replaces the old one rather
// than narrowing it. It is kept inside the surface, and the drawing methods rely on that:
// intersecting with clip_ is their only guard against writing outside the pixels.
void TCanvas::SetClipRect(const TRect& surfaceRect) {
    const Box clipped = Box::Of(surfaceRect).Intersect({0, 0, surface_.Width, surface_.Height});
    clip_ = clipped.IsEmpty() ? TRect{} : clipped.ToRect();
}

// Called before the pixels change. `whole` tells the hook that every pixel in the box will be
// overwritten without its old value being used; blending or possible gaps pass false.
void TCanvas::WillWrite(const TRect& box, bool whole) const {
    if (onWrite_) onWrite_(box, whole);
}

// Called after the pixels are written, with the surface rectangle that was drawn.
void TCanvas::Changed(const TRect& rect) const {
    if (onChange_) onChange_(rect);
}

// Applies the origin but not the clip. Positions outside the surface give 0, which cannot be told
// apart from a stored pixel of 0.
TPixel TCanvas::Pixel(std::int32_t x, std::int32_t y) const {
    const std::int64_t sx = std::int64_t{x} + originX_, sy = std::int64_t{y} + originY_;
    if (surface_.IsEmpty() || sx < 0 || sy < 0 || sx >= surface_.Width || sy >= surface_.Height) return 0;
    return surface_.Row(static_cast<std::int32_t>(sy))[sx];
}

void TCanvas::FillRect(const TRect& rect) {
    if (Brush.Style == TBrushStyle::bsClear) return;
    // Only the rectangle is shifted by the origin, because clip_ is already in surface
    // coordinates.
    const Box visible = Box::Of(rect, originX_, originY_).Intersect(Box::Of(clip_));
    if (visible.IsEmpty()) return;
    WillWrite(visible.ToRect(), true);
    const TPixel pixel = ColorToPixel(Brush.Color);
    for (std::int64_t y = visible.Top; y < visible.Bottom; ++y) {
        TPixel* row = surface_.Row(static_cast<std::int32_t>(y));
        std::fill(row + visible.Left, row + visible.Right, pixel);
    }
    Changed(visible.ToRect());
}

// One-to-one copy of source pixels (sourceX, sourceY) onwards onto `dest`
// (surface coordinates): rows copied with memmove, or blended through the mask.
void TCanvas::Blit(const TGraphicPixels& source, std::int64_t sourceX, std::int64_t sourceY, const Box& dest) {
    // Keep only the destination pixels whose source pixel exists.
    const Box sourceArea{dest.Left - sourceX, dest.Top - sourceY, dest.Left - sourceX + source.Width,
                         dest.Top - sourceY + source.Height};
    // sourceArea is the whole source picture placed where this copy would put it. With dest.Left
    // 10, sourceX 3 and a source 8 wide it spans 7 to 15, so a destination of 10 to 20 is cut to
    // 10 to 15 and reads source columns 3 to 7.
    const Box visible = dest.Intersect(Box::Of(clip_)).Intersect(sourceArea);
    if (visible.IsEmpty() || source.Pixels == nullptr) return;
    // Adding dx and dy to a surface position gives the source position it shows.
    const std::int64_t dx = sourceX - dest.Left, dy = sourceY - dest.Top;
    // A copy within the surface reads it too: the source part counts as drawn into, not whole.
    if (source.Pixels == surface_.Pixels)
        WillWrite(Box{visible.Left + dx, visible.Top + dy, visible.Right + dx, visible.Bottom + dy}.ToRect(), false);
    // A mask mixes in the old pixels, so only an unmasked copy counts as whole.
    WillWrite(visible.ToRect(), source.Mask == nullptr);
    const std::size_t count = static_cast<std::size_t>(visible.Width());
    const std::int64_t rows = visible.Height();
    // Within one surface a copy downwards goes bottom-up, so it reads rows
    // before it overwrites them.
    const bool bottomUp = source.Pixels == surface_.Pixels && dy < 0;
    for (std::int64_t k = 0; k < rows; ++k) {
        const std::int64_t y = bottomUp ? visible.Bottom - 1 - k : visible.Top + k;
        TPixel* to = surface_.Row(static_cast<std::int32_t>(y)) + visible.Left;
        const std::int64_t sy = y + dy, sx = visible.Left + dx;
        const TPixel* from = source.Pixels + sy * source.Stride + sx;
        if (source.Mask == nullptr) {
            // For a sideways copy within one surface, the two runs can overlap in the same row,
            // which memcpy does not allow.
            std::memmove(to, from, count * sizeof(TPixel));
        } else {
            const std::uint8_t* mask = source.Mask + sy * source.MaskStride + sx;
            for (std::size_t i = 0; i < count; ++i) to[i] = Blend(to[i], from[i], mask[i]);
        }
    }
    Changed(visible.ToRect());
}

namespace {

// Whether the source's pixels share memory with the surface's.
bool Overlaps(const TGraphicPixels& source, const TSurface& surface) {
    // Yields a half-open byte range. The last row counts only its width, not its full stride: 3
    // rows of 40 pixels at stride 100 span 240 pixels.
    const auto span = [](const void* first, std::ptrdiff_t rows, std::ptrdiff_t stride, std::ptrdiff_t width) {
        const auto begin = reinterpret_cast<std::uintptr_t>(first);
        return std::pair{begin, begin + static_cast<std::uintptr_t>(((rows - 1) * stride + width) * sizeof(TPixel))};
    };
    const auto [a, b] = span(source.Pixels, source.Height, source.Stride, source.Width);
    const auto [c, d] = span(surface.Pixels, surface.Height, surface.Stride, surface.Width);
    // This compares whole spans, so two side-by-side areas of one buffer count as overlapping even
    // when they share no pixel.
    return a < d && c < b;
}

}  // namespace

// Nearest-pixel scaling of the source run (sourceX, sourceY, sourceWidth,
// sourceHeight) onto `dest` (surface coordinates, unclipped); source positions
// outside the picture are left out.
void TCanvas::Stretch(const TGraphicPixels& source, std::int64_t sourceX, std::int64_t sourceY,
                      std::int64_t sourceWidth, std::int64_t sourceHeight, const Box& dest) {
    const Box visible = dest.Intersect(Box::Of(clip_));
    if (visible.IsEmpty() || source.Pixels == nullptr) return;

    // Column map of the visible columns, trimmed to the source's width.
    std::int64_t skipped = 0;
    std::size_t columns = 0;
    // The stepper starts at the clipped distance but uses the full destination width, so clipping
    // hides pixels without changing which source pixel the others show.
    NearestStepper column(visible.Left - dest.Left, sourceWidth, dest.Width());
    for (std::int64_t x = visible.Left; x < visible.Right; ++x, column.Next()) {
        const std::int64_t sx = sourceX + column.Value();
        // Source positions never decrease along the run, so those left of the picture all come
        // first, and the first one past its right edge ends the search.
        if (sx < 0) {
            ++skipped;
            continue;
        }
        if (sx >= source.Width) break;
        // Stays in bounds because the visible columns lie within the clip, hence within the
        // surface width the map was sized for.
        columnMap_[columns++] = static_cast<std::int32_t>(sx);
    }
    if (columns == 0) return;
    const std::int64_t left = visible.Left + skipped;
    const std::int32_t* map = columnMap_.data();
    // Every visible row finds its source row when the run lies inside the
    // picture; then the columns found are written whole (without a mask).
    const Box written{left, visible.Top, left + static_cast<std::int64_t>(columns), visible.Bottom};
    const bool rowsInside = sourceY >= 0 && sourceY + sourceHeight <= source.Height;
    if (source.Pixels == surface_.Pixels) {  // reads the surface too
        const Box run{sourceX, sourceY, sourceX + sourceWidth, sourceY + sourceHeight};
        WillWrite(run.Intersect({0, 0, surface_.Width, surface_.Height}).ToRect(), false);
    }
    // If some rows may miss the picture, the full visible box is announced, and not as whole,
    // since parts of it may stay untouched.
    WillWrite(rowsInside ? written.ToRect() : visible.ToRect(), rowsInside && source.Mask == nullptr);

    // An opaque picture from other memory is written a run of rows at a time:
    // the destination rows that show one source row are written together from
    // one gather. A copy within the surface keeps the pixel-by-pixel order.
    const bool gather = source.Mask == nullptr && !Overlaps(source, surface_);

    // The -1 values mean "none yet": previousSource cannot match a real source row, and firstRow
    // stays negative if no row is written.
    std::int64_t firstRow = -1, lastRow = -1, previousSource = -1;
    NearestStepper row(visible.Top - dest.Top, sourceHeight, dest.Height());
    for (std::int64_t y = visible.Top; y < visible.Bottom;) {
        const std::int64_t sy = sourceY + row.Value();
        // Stepping right after the read leaves row.Value() at the source of the following row,
        // which the run search below compares with sy.
        row.Next();
        if (sy < 0) {
            ++y;
            continue;
        }
        if (sy >= source.Height) break;
        TPixel* to = surface_.Row(static_cast<std::int32_t>(y)) + left;
        const TPixel* from = source.Pixels + sy * source.Stride;
        std::int64_t rows = 1;
        if (gather) {
            // Extends the run while the next rows show the same source row. Doubling a picture's
            // height without clipping gives runs of 2.
            for (; y + rows < visible.Bottom && sourceY + row.Value() == sy; ++rows) row.Next();
            GatherRows(to, surface_.Stride, rows, from, map, columns);
        } else if (source.Mask == nullptr) {
            if (sy == previousSource) {
                // Same source row as the row above: copy the row just made.
                std::memcpy(to, to - surface_.Stride, columns * sizeof(TPixel));
            } else {
                for (std::size_t i = 0; i < columns; ++i) to[i] = from[map[i]];
            }
        } else {
            const std::uint8_t* mask = source.Mask + sy * source.MaskStride;
            for (std::size_t i = 0; i < columns; ++i) to[i] = Blend(to[i], from[map[i]], mask[map[i]]);
        }
        previousSource = sy;
        if (firstRow < 0) firstRow = y;
        y += rows;
        lastRow = y - 1;
    }
    // Reports only the rows and columns actually written, leaving out those that fell outside the
    // picture.
    if (firstRow >= 0)
        Changed(Box{left, firstRow, left + static_cast<std::int64_t>(columns), lastRow + 1}.ToRect());
}

// Each rectangle is shifted by its own canvas's origin. Only the destination's clip applies; the
// source's clip is ignored. Returning on empty rectangles also keeps zero lengths out of Stretch,
// where they would become a divisor.
void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    const Box to = Box::Of(dest, originX_, originY_);
    const Box from = Box::Of(sourceRect, source.originX_, source.originY_);
    if (to.IsEmpty() || from.IsEmpty() || surface_.IsEmpty() || source.surface_.IsEmpty()) return;
    const TSurface& s = source.surface_;
    const TGraphicPixels pixels{s.Pixels, s.Width, s.Height, s.Stride, nullptr, 0};
    if (to.Width() == from.Width() && to.Height() == from.Height())
        Blit(pixels, from.Left, from.Top, to);
    else
        Stretch(pixels, from.Left, from.Top, from.Width(), from.Height(), to);
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
    const Box to = Box::Of(rect, originX_, originY_);
    // The clip is tested before Pixels() is called, so a fully hidden graphic is not asked for its
    // pixels.
    if (to.IsEmpty() || to.Intersect(Box::Of(clip_)).IsEmpty() || graphic.Empty()) return;
    const TGraphicPixels pixels = graphic.Pixels();
    if (to.Width() == pixels.Width && to.Height() == pixels.Height)
        Blit(pixels, 0, 0, to);
    else
        Stretch(pixels, 0, 0, pixels.Width, pixels.Height, to);
}

void TCanvas::Draw(std::int32_t x, std::int32_t y, const TGraphic& graphic) {
    if (graphic.Empty()) return;
    const std::int64_t left = std::int64_t{x} + originX_, top = std::int64_t{y} + originY_;
    const Box to{left, top, left + graphic.Width(), top + graphic.Height()};
    if (to.Intersect(Box::Of(clip_)).IsEmpty()) return;
    Blit(graphic.Pixels(), 0, 0, to);
}

TTextSize TCanvas::TextExtent(std::string_view text) const {
    if (Platform.Fonts == nullptr) throw Exception("No font service is available for drawing text");
    return Platform.Fonts->Measure({Font.Name, Font.Height, Font.Bold}, text);
}

void TCanvas::TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
    const TFontSpec faceSpec{Font.Name, Font.Height, Font.Bold};
    // Besides measuring, this throws when there is no font service, so Platform.Fonts can be used
    // below without another check.
    const TTextSize size = TextExtent(text);
    const std::int64_t left = std::int64_t{x} + originX_, top = std::int64_t{y} + originY_;
    const Box box{left, top, left + size.Width, top + size.Height};
    const Box visible = box.Intersect(Box::Of(clip_));
    if (visible.IsEmpty()) return;
    WillWrite(visible.ToRect(), Brush.Style == TBrushStyle::bsSolid);

    // The visible part relative to the text's own top left corner: text starting at surface column
    // -5 and clipped at 0 gets a window starting at 5.
    const Box window{visible.Left - left, visible.Top - top, visible.Right - left, visible.Bottom - top};
    const std::size_t width = static_cast<std::size_t>(window.Width());
    const std::size_t cells = width * static_cast<std::size_t>(window.Height());
    // The buffer only grows and is reused between calls. Rows are packed at the current window
    // width, so any surplus from a larger text is ignored.
    if (coverage_.size() < cells) coverage_.resize(cells);
    Platform.Fonts->Rasterize(faceSpec, text, window.ToRect(), coverage_.data(), static_cast<std::ptrdiff_t>(width));

    const bool solid = Brush.Style == TBrushStyle::bsSolid;
    const TPixel back = ColorToPixel(Brush.Color), front = ColorToPixel(Font.Color);
    const std::uint8_t* coverage = coverage_.data();
    for (std::int64_t sy = visible.Top; sy < visible.Bottom; ++sy, coverage += width) {
        TPixel* row = surface_.Row(static_cast<std::int32_t>(sy)) + visible.Left;
        // With a solid brush, zero coverage yields the brush colour, so the background is painted
        // in the same pass. Otherwise the glyphs are mixed into the existing pixels.
        for (std::size_t i = 0; i < width; ++i) row[i] = Blend(solid ? back : row[i], front, coverage[i]);
    }
    Changed(visible.ToRect());
}

// ---------------------------------------------------------------- TBitmap

TBitmap::TBitmap() = default;

TBitmap::TBitmap(std::int32_t width, std::int32_t height) { SetSize(width, height); }

// Negative sizes become 0. Asking for the current size changes nothing, so pixels, clip and origin
// survive; any other size discards the picture and starts all white.
void TBitmap::SetSize(std::int32_t width, std::int32_t height) {
    width = std::max<std::int32_t>(width, 0);
    height = std::max<std::int32_t>(height, 0);
    if (width == width_ && height == height_) return;
    unset_.reset();
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0x00FFFFFFu);
    width_ = width;
    height_ = height;
    // The pixel storage may have moved, so the canvas needs the new pointer. This also resets its
    // clip and origin.
    canvas_.SetSurface({pixels_.data(), width_, height_, width_});
}

void TBitmap::TakePixels(std::vector<TPixel> pixels, std::int32_t width, std::int32_t height) {
    // Decided before the move, which would change pixels.size(). A 4 by 3 picture needs exactly 12
    // pixels; a mismatch or a size of 0 or less leaves an empty 0 by 0 bitmap.
    const bool fits = width > 0 && height > 0 &&
                      pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    unset_.reset();
    pixels_ = fits ? std::move(pixels) : std::vector<TPixel>();
    width_ = fits ? width : 0;
    height_ = fits ? height : 0;
    canvas_.SetSurface({pixels_.data(), width_, height_, width_});
}

// Skips the white fill of SetSize, so the pixels are indeterminate and must be written before they
// are read. A size of 0 or less in either direction returns an empty bitmap.
std::unique_ptr<TBitmap> TBitmap::ForOverwrite(std::int32_t width, std::int32_t height) {
    auto bitmap = std::make_unique<TBitmap>();
    width = std::max<std::int32_t>(width, 0);
    height = std::max<std::int32_t>(height, 0);
    if (width == 0 || height == 0) return bitmap;
    bitmap->unset_ =
        std::make_unique_for_overwrite<TPixel[]>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    bitmap->width_ = width;
    bitmap->height_ = height;
    bitmap->canvas_.SetSurface({bitmap->unset_.get(), width, height, width});
    return bitmap;
}

TGraphicPixels TBitmap::Pixels() const {
    // unset_ wins whenever it is set, which is why SetSize and TakePixels release it before
    // filling pixels_. The returned pointer is borrowed and lasts only until the bitmap's storage
    // is replaced or destroyed.
    return {unset_ ? unset_.get() : pixels_.data(), width_, height_, width_, nullptr, 0};
}

}  // namespace vantorel
