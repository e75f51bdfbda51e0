// The fixed-metric font of the simulated backend, counting its calls: a test
// can show when text is first measured or drawn.
#pragma once

#include "platform/Font.h"
#include "platform/sim/SimFont.h"

namespace vantorel {

class TCountingFont final : public IFontService {
public:
    TTextSize Measure(const TFontSpec& font, std::string_view text) override {
        ++Measures;
        return font_.Measure(font, text);
    }
    void Rasterize(const TFontSpec& font, std::string_view text, const TRect& window, std::uint8_t* coverage,
                   std::ptrdiff_t stride) override {
        ++Rasterizes;
        font_.Rasterize(font, text, window, coverage, stride);
    }
    int Calls() const { return Measures + Rasterizes; }

    int Measures = 0;
    int Rasterizes = 0;

private:
    TSimFont font_;
};

}  // namespace vantorel
