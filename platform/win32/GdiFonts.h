// The font service on GDI: CreateFontA with the cell height and weight asked
// for, measured with GetTextExtentPoint32W and rasterised into a DIB section,
// whose grey levels are the glyphs' coverage.
#pragma once

#include <memory>

#include "platform/Font.h"

namespace vantorel::win32 {

class GdiFonts final : public IFontService {
public:
    GdiFonts();
    ~GdiFonts() override;
    GdiFonts(const GdiFonts&) = delete;
    GdiFonts& operator=(const GdiFonts&) = delete;

    TTextSize Measure(const TFontSpec& font, std::string_view text) override;
    void Rasterize(const TFontSpec& font, std::string_view text, const TRect& window, std::uint8_t* coverage,
                   std::ptrdiff_t stride) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vantorel::win32
