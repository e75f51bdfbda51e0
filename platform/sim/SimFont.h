// A deterministic font for tests and the headless render: every character cell
// is max(1, height / 2) wide and height high, and every glyph but the space is
// the cell's box inset by one pixel on each side at full coverage.
#pragma once

#include "platform/Font.h"

namespace vantorel {

class TSimFont final : public IFontService {
public:
    // Width of one character cell for a cell height.
    static std::int32_t CellWidth(std::int32_t height);

    TTextSize Measure(const TFontSpec& font, std::string_view text) override;
    void Rasterize(const TFontSpec& font, std::string_view text, const TRect& window,
                   std::uint8_t* coverage, std::ptrdiff_t stride) override;
};

}  // namespace vantorel
