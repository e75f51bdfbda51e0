// The fixed-metric font of the simulated backend.
#include "platform/sim/SimFont.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace vantorel {

namespace {

// Code points of a UTF-8 text, one per character cell: every byte that is not a
// continuation byte starts a character.
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u; }

std::int64_t CharacterCount(std::string_view text) {
    return std::count_if(text.begin(), text.end(), StartsCharacter);
}

}  // namespace

std::int32_t TSimFont::CellWidth(std::int32_t height) { return std::max<std::int32_t>(1, height / 2); }

TTextSize TSimFont::Measure(const TFontSpec& font, std::string_view text) {
    if (font.Height <= 0) return {};
    const std::int64_t width = CharacterCount(text) * CellWidth(font.Height);
    return {static_cast<std::int32_t>(std::min<std::int64_t>(width, std::numeric_limits<std::int32_t>::max())),
            text.empty() ? 0 : font.Height};
}

void TSimFont::Rasterize(const TFontSpec& font, std::string_view text, const TRect& window,
                         std::uint8_t* coverage, std::ptrdiff_t stride) {
    const std::int64_t windowWidth = std::int64_t{window.Right} - window.Left;
    const std::int64_t windowHeight = std::int64_t{window.Bottom} - window.Top;
    for (std::int64_t row = 0; row < windowHeight; ++row)
        std::memset(coverage + row * stride, 0, static_cast<std::size_t>(windowWidth));
    if (font.Height <= 0 || text.empty()) return;

    const std::int64_t cellWidth = CellWidth(font.Height);
    const std::int64_t height = font.Height;
    // Rows of the glyph box, inside the window.
    const std::int64_t rowBegin = std::max<std::int64_t>(1, window.Top);
    const std::int64_t rowEnd = std::min<std::int64_t>(height - 1, window.Bottom);
    if (rowBegin >= rowEnd) return;

    // One line of coverage across the window, repeated on every glyph row.
    std::int64_t cell = 0;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(windowWidth), 0);
    for (char c : text) {
        if (!StartsCharacter(c)) continue;
        const std::int64_t cellLeft = cell++ * cellWidth;
        if (cellLeft >= window.Right) break;
        if (c == ' ') continue;
        const std::int64_t begin = std::max<std::int64_t>(cellLeft + 1, window.Left);
        const std::int64_t end = std::min<std::int64_t>(cellLeft + cellWidth - 1, window.Right);
        for (std::int64_t x = begin; x < end; ++x) line[static_cast<std::size_t>(x - window.Left)] = 255;
    }
    for (std::int64_t y = rowBegin; y < rowEnd; ++y)
        std::memcpy(coverage + (y - window.Top) * stride, line.data(), line.size());
}

}  // namespace vantorel
