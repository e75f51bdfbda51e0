// The font service through which canvases and labels measure and rasterise
// text; each backend provides one (the simulated backend a fixed-metric font).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Types.h"

namespace vantorel {

// A font as the service sees it: face name, character cell height in pixels
// (the full cell, internal leading included) and weight.
struct TFontSpec {
    std::string_view Face;
    std::int32_t Height = 0;
    bool Bold = false;
};

struct TTextSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    friend constexpr bool operator==(const TTextSize&, const TTextSize&) = default;
};

class IFontService {
public:
    virtual ~IFontService() = default;

    // Size of the text's character cells laid out in one line (UTF-8 text).
    virtual TTextSize Measure(const TFontSpec& font, std::string_view text) = 0;

    // Writes the coverage (0 none .. 255 full) of the text's glyphs for the part
    // `window` of the text's box, whose (0, 0) is the top left of the first
    // cell: coverage[row * stride + column] for the box pixel
    // (window.Left + column, window.Top + row). Every pixel of the window is
    // written, those outside the box with 0. `window` is never empty.
    virtual void Rasterize(const TFontSpec& font, std::string_view text, const TRect& window,
                           std::uint8_t* coverage, std::ptrdiff_t stride) = 0;
};

}  // namespace vantorel
