// Fontconfig face matching and FreeType glyph rasterisation.
#include "platform/posix/FreeTypeFonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Exceptions.h"

namespace vantorel::posix {

// Finds a font file through Fontconfig and uses FreeType to measure text or draw it as coverage
// bytes. Find keeps one Face for each family and boldness, whatever the height, so Measure and
// Rasterize each set the size again when the height differs from the last one used. Both advance
// by the same rounded steps, which keeps measured widths in line with drawn text. Faces belong to
// the Library's FT_Library and must be released before it.
struct FreeTypeFonts::Library {
    FT_Library ft = nullptr;
    ~Library() {
        if (ft) FT_Done_FreeType(ft);
    }
};

// Owns its FreeType face. A sizedFor of 0 means not sized yet, which works because callers size
// only for heights above 0.
struct FreeTypeFonts::Face {
    FT_Face face = nullptr;
    std::string file;
    std::int32_t sizedFor = 0;  // the cell height the face is set to
    std::int32_t baseline = 0;  // from the top of the cell
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

// The Windows faces this program names, and what stands in for them here.
std::string Substitute(std::string_view face) {
    if (face == "System" || face == "MS Sans Serif" || face.empty()) return "DejaVu Sans";
    if (face == "Arial") return "Liberation Sans";
    return std::string(face);
}

// One code point of UTF-8 text; malformed bytes count as one character each.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return 0xFFFD;
    }
    // The mask keeps the lead's payload bits: for 0xC3 0xA9 it leaves 3, and the loop makes (3 <<
    // 6) | 0x29 = 0xE9.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + static_cast<std::size_t>(i)) & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is read again as
            // a possible start.
            ++at;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(at + static_cast<std::size_t>(i)) & 0x3F);
    }
    at += static_cast<std::size_t>(length);
    return cp;
}

// Sets the face so that its Windows cell (ascent + descent) is `height` pixels.
void SizeFace(FT_Face face, std::int32_t height, std::int32_t& baseline) {
    // FreeType gives the descender as negative below the baseline, hence the sign change;
    // usWinDescent is already positive.
    double ascent = face->ascender, descent = -face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->usWinAscent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    const double units = std::max(1.0, ascent + descent);
    // FreeType sizes by the em, not the cell. For height 16, 2048 units per em, ascent 1900 and
    // descent 500, this is 16 * 2048 / 2400, rounded to 14, and the baseline lands at 13.
    const auto ppem = static_cast<FT_UInt>(std::max(1.0, std::round(height * face->units_per_EM / units)));
    FT_Set_Pixel_Sizes(face, 0, ppem);
    baseline = static_cast<std::int32_t>(std::lround(ascent * height / units));
}

}  // namespace

FreeTypeFonts::FreeTypeFonts() : library_(std::make_unique<Library>()) {
    if (FT_Init_FreeType(&library_->ft) != 0) throw Exception("The font library cannot start");
}

FreeTypeFonts::~FreeTypeFonts() = default;

FreeTypeFonts::Face* FreeTypeFonts::Find(const TFontSpec& font) {
    // The key uses the substituted name, so "System" and "MS Sans Serif" share one face.
    const std::string family = Substitute(font.Face);
    auto key = std::make_pair(family, font.Bold);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();

    auto face = std::make_unique<Face>();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, font.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions must come before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    int index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // The string belongs to `match`, so it is copied before the pattern is destroyed.
        face->file = reinterpret_cast<const char*>(file);
    }
    if (match) FcPatternDestroy(match);
    if (face->file.empty() || FT_New_Face(library_->ft, face->file.c_str(), index, &face->face) != 0) {
        // Text is measured late, inside the loop: without any font the run cannot go on.
        throw EFatalError("No font can stand for \"" + std::string(font.Face) + "\"");
    }
    return (faces_[key] = std::move(face)).get();
}

std::string FreeTypeFonts::FaceFile(const TFontSpec& font) { return Find(font)->file; }

TTextSize FreeTypeFonts::Measure(const TFontSpec& font, std::string_view text) {
    if (font.Height <= 0 || text.empty()) return {};
    Face* face = Find(font);
    if (face->sizedFor != font.Height) {
        SizeFace(face->face, font.Height, face->baseline);
        face->sizedFor = font.Height;
    }
    std::int64_t width = 0;
    for (std::size_t at = 0; at < text.size();) {
        // NextCodePoint moves `at` on even when the glyph fails to load, so the loop ends; such a
        // glyph adds no width.
        if (FT_Load_Char(face->face, NextCodePoint(text, at), FT_LOAD_DEFAULT) == 0) {
            // Advances are in 1/64 pixel; adding 32 rounds to the nearest pixel, so 500 gives 8.
            width += (face->face->glyph->advance.x + 32) >> 6;
        }
    }
    return {static_cast<std::int32_t>(std::min<std::int64_t>(width, INT32_MAX)), font.Height};
}

// `window` is in the text cell's coordinates, and `coverage` points at its top left pixel. Its
// Right must not be below its Left. The window is cleared first, so empty text leaves it blank.
void FreeTypeFonts::Rasterize(const TFontSpec& font, std::string_view text, const TRect& window,
                              std::uint8_t* coverage, std::ptrdiff_t stride) {
    const std::int64_t windowWidth = std::int64_t{window.Right} - window.Left;
    for (std::int64_t row = 0; row < std::int64_t{window.Bottom} - window.Top; ++row) {
        std::memset(coverage + row * stride, 0, static_cast<std::size_t>(windowWidth));
    }
    if (font.Height <= 0 || text.empty()) return;
    Face* face = Find(font);
    if (face->sizedFor != font.Height) {
        SizeFace(face->face, font.Height, face->baseline);
        face->sizedFor = font.Height;
    }
    std::int64_t pen = 0;
    // Glyphs left of the window are still loaded, because their advances place the ones after
    // them.
    for (std::size_t at = 0; at < text.size() && pen < window.Right;) {
        if (FT_Load_Char(face->face, NextCodePoint(text, at), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
        const FT_GlyphSlot glyph = face->face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        // bitmap_top counts upwards from the baseline while rows count down, so it is subtracted.
        const std::int64_t left = pen + glyph->bitmap_left, top = face->baseline - glyph->bitmap_top;
        for (std::int64_t y = 0; y < bitmap.rows; ++y) {
            const std::int64_t boxY = top + y;
            if (boxY < window.Top || boxY >= window.Bottom) continue;
            const unsigned char* source = bitmap.buffer + y * bitmap.pitch;
            std::uint8_t* dest = coverage + (boxY - window.Top) * stride;
            for (std::int64_t x = 0; x < bitmap.width; ++x) {
                const std::int64_t boxX = left + x;
                if (boxX < window.Left || boxX >= window.Right) continue;
                std::uint8_t& d = dest[boxX - window.Left];
                // Neighbouring glyph boxes can overlap; keeping the larger value stops one glyph's
                // empty pixels from erasing another's.
                d = std::max(d, static_cast<std::uint8_t>(source[x]));
            }
        }
        pen += (glyph->advance.x + 32) >> 6;
    }
}

}  // namespace vantorel::posix
