// Drawing on 32-bit pixel surfaces: the surface view, pictures (TGraphic),
// the canvas with its brush and font, and the off-screen bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

#include "platform/Colors.h"
#include "platform/Font.h"
#include "platform/Types.h"

namespace vantorel {

// A view of pixels owned elsewhere (a bitmap, a form's window pixels).
// Row y starts at Pixels + y * Stride; Stride counts pixels, not bytes.
struct TSurface {
    TPixel* Pixels = nullptr;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::ptrdiff_t Stride = 0;

    TPixel* Row(std::int32_t y) const { return Pixels + y * Stride; }
    bool IsEmpty() const { return Pixels == nullptr || Width <= 0 || Height <= 0 || Stride < Width; }
};

// A picture's decoded pixels with an optional opacity mask (one byte a pixel,
// 0 transparent .. 255 opaque; null when the picture is opaque everywhere).
struct TGraphicPixels {
    const TPixel* Pixels = nullptr;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::ptrdiff_t Stride = 0;
    const std::uint8_t* Mask = nullptr;
    std::ptrdiff_t MaskStride = 0;
};

// A picture that a canvas can draw: bitmap, JPEG picture, icon.
class TGraphic {
public:
    virtual ~TGraphic() = default;
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
    // The pixels for drawing, decoded at the first call where the picture is
    // stored coded. Raises EInvalidGraphic when the picture cannot be decoded.
    virtual TGraphicPixels Pixels() const = 0;

protected:
    TGraphic() = default;
    TGraphic(const TGraphic&) = default;
    TGraphic& operator=(const TGraphic&) = default;
};

enum class TBrushStyle : std::uint8_t { bsSolid, bsClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

// Height is the full character cell height in pixels.
struct TFont {
    std::string Name = "MS Sans Serif";
    std::int32_t Height = 13;
    bool Bold = false;
    TColor Color = clWindowText;
};

// Called with every changed rectangle, in surface coordinates.
using TChangeHook = std::function<void(const TRect&)>;
// Called before a drawing call writes into `box` of the surface (surface
// coordinates); `whole`: every pixel of the box is written, none of them read.
using TWriteHook = std::function<void(const TRect& box, bool whole)>;

// Draws on a surface through a clip rectangle (surface coordinates) with an
// origin offset: canvas point (x, y) is surface pixel (x + OriginX, y + OriginY).
// Rectangles are right and bottom exclusive; an empty or inverted rectangle
// draws nothing. Drawing allocates nothing, except TextOut when the visible
// text is larger than any before.
class TCanvas {
public:
    TCanvas() = default;
    explicit TCanvas(const TSurface& surface);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Binds the canvas to a surface; the clip becomes the whole surface and the
    // origin (0, 0).
    void SetSurface(const TSurface& surface);
    const TSurface& Surface() const { return surface_; }
    // Surface coordinates of the canvas's (0, 0).
    void SetOrigin(std::int32_t x, std::int32_t y);
    std::int32_t OriginX() const { return originX_; }
    std::int32_t OriginY() const { return originY_; }
    // The clip rectangle in surface coordinates, cut to the surface.
    void SetClipRect(const TRect& surfaceRect);
    const TRect& ClipRect() const { return clip_; }
    void SetChangeHook(TChangeHook hook) { onChange_ = std::move(hook); }
    void SetWriteHook(TWriteHook hook) { onWrite_ = std::move(hook); }

    TBrush Brush;
    TFont Font;

    // Fills with the brush colour (nothing when the brush is clear).
    void FillRect(const TRect& rect);
    // Copies `sourceRect` of `source` (its canvas coordinates) into `dest`,
    // scaled by nearest pixel when the sizes differ. Only pixels that exist on
    // the source surface are copied.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);
    // The whole picture scaled to fill `rect` exactly, x and y independently,
    // nearest source pixel: column i of the rectangle shows source column
    // floor((2i + 1) * width / (2 * rect width)), rows likewise.
    void StretchDraw(const TRect& rect, const TGraphic& graphic);
    // The picture at its natural size, top left at (x, y), honouring its mask.
    void Draw(std::int32_t x, std::int32_t y, const TGraphic& graphic);
    // The text left-aligned with the top of its character cells at y: cells
    // filled with the brush colour when the brush is solid, glyphs in the font
    // colour. Uses Platform.Fonts.
    void TextOut(std::int32_t x, std::int32_t y, std::string_view text);
    TTextSize TextExtent(std::string_view text) const;

    // The pixel at canvas point (x, y); 0 outside the surface.
    TPixel Pixel(std::int32_t x, std::int32_t y) const;

private:
    struct Box;  // a rectangle in 64-bit surface coordinates
    void Blit(const TGraphicPixels& source, std::int64_t sourceX, std::int64_t sourceY, const Box& dest);
    void Stretch(const TGraphicPixels& source, std::int64_t sourceX, std::int64_t sourceY,
                 std::int64_t sourceWidth, std::int64_t sourceHeight, const Box& dest);
    void Changed(const TRect& rect) const;
    void WillWrite(const TRect& box, bool whole) const;

    TSurface surface_;
    TRect clip_;
    std::int32_t originX_ = 0;
    std::int32_t originY_ = 0;
    TChangeHook onChange_;
    TWriteHook onWrite_;
    std::vector<std::int32_t> columnMap_;  // sized to the surface width by SetSurface
    std::vector<std::uint8_t> coverage_;   // text coverage, grown as needed
};

// An off-screen picture owning its pixels. A new bitmap's canvas has a solid
// white brush and the default font. A change of size gives white pixels.
class TBitmap final : public TGraphic {
public:
    TBitmap();
    TBitmap(std::int32_t width, std::int32_t height);
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    std::int32_t Width() const override { return width_; }
    std::int32_t Height() const override { return height_; }
    void SetWidth(std::int32_t width) { SetSize(width, height_); }
    void SetHeight(std::int32_t height) { SetSize(width_, height); }
    // Negative sizes count as 0.
    void SetSize(std::int32_t width, std::int32_t height);
    // Takes over `pixels` (width x height, row by row) as the bitmap's pixels;
    // a vector of another length gives an empty bitmap.
    void TakePixels(std::vector<TPixel> pixels, std::int32_t width, std::int32_t height);
    // A bitmap whose pixels are left unset (no fill of memory about to be
    // overwritten), for a caller that writes every one before any is read.
    static std::unique_ptr<TBitmap> ForOverwrite(std::int32_t width, std::int32_t height);

    TCanvas& Canvas() { return canvas_; }
    const TCanvas& Canvas() const { return canvas_; }
    TSurface Surface() { return canvas_.Surface(); }
    TGraphicPixels Pixels() const override;

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<TPixel> pixels_;
    std::unique_ptr<TPixel[]> unset_;  // the pixels instead of pixels_ from ForOverwrite to the next change
    TCanvas canvas_;
};

}  // namespace vantorel
