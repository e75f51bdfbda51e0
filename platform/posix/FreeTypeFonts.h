// The font service of the Linux desktop: faces found by fontconfig, glyphs
// rasterised by FreeType, anti-aliased. A character cell is as high as the
// face's Windows ascent plus descent, scaled to the height asked for, so text
// sits in its cells as on Windows.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/Font.h"

namespace vantorel::posix {

class FreeTypeFonts final : public IFontService {
public:
    FreeTypeFonts();
    ~FreeTypeFonts() override;
    FreeTypeFonts(const FreeTypeFonts&) = delete;
    FreeTypeFonts& operator=(const FreeTypeFonts&) = delete;

    TTextSize Measure(const TFontSpec& font, std::string_view text) override;
    void Rasterize(const TFontSpec& font, std::string_view text, const TRect& window, std::uint8_t* coverage,
                   std::ptrdiff_t stride) override;

    // The file of the face that serves a face name (for tests and reports).
    std::string FaceFile(const TFontSpec& font);

private:
    struct Face;
    Face* Find(const TFontSpec& font);

    struct Library;
    std::unique_ptr<Library> library_;
    std::map<std::pair<std::string, bool>, std::unique_ptr<Face>> faces_;
};

}  // namespace vantorel::posix
