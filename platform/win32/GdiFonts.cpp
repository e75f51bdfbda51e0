// GDI text measuring and rasterising for the font service.
#include <string>
#include <vector>

#include "platform/win32/GdiFonts.h"
// Last: <windows.h> defines macros (WM_USER, CreateWindow) that our headers must not see.
#include "platform/win32/WinApi.h"

namespace vantorel::win32 {

namespace {

// UTF-8 to the UTF-16 that the W text functions take (they exist on every Windows).
std::wstring Wide(std::string_view text) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

}  // namespace

struct GdiFonts::Impl {
    HDC Dc = CreateCompatibleDC(nullptr);
    // The font last asked for, kept until another is asked for.
    HFONT Font = nullptr;
    HGDIOBJ OldFont = nullptr;
    std::string Face;
    std::int32_t Height = 0;
    bool Bold = false;

    ~Impl() {
        if (Dc && OldFont) SelectObject(Dc, OldFont);
        if (Font) DeleteObject(Font);
        if (Dc) DeleteDC(Dc);
    }

    // Selects the font into the device context.
    void Select(const TFontSpec& wanted) {
        if (Font && Face == wanted.Face && Height == wanted.Height && Bold == wanted.Bold) return;
        const std::string face(wanted.Face.substr(0, LF_FACESIZE - 1));
        // A positive height asks for the character cell, internal leading included.
        HFONT font = CreateFontA(wanted.Height, 0, 0, 0, wanted.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, face.c_str());
        if (!font) return;
        HGDIOBJ previous = SelectObject(Dc, font);
        if (!OldFont) OldFont = previous;
        if (Font) DeleteObject(Font);
        Font = font;
        Face = wanted.Face;
        Height = wanted.Height;
        Bold = wanted.Bold;
    }
};

GdiFonts::GdiFonts() : impl_(std::make_unique<Impl>()) {}
GdiFonts::~GdiFonts() = default;

TTextSize GdiFonts::Measure(const TFontSpec& font, std::string_view text) {
    impl_->Select(font);
    const std::wstring wide = Wide(text);
    SIZE size{0, 0};
    if (!GetTextExtentPoint32W(impl_->Dc, wide.c_str(), static_cast<int>(wide.size()), &size)) return {};
    if (wide.empty()) {
        TEXTMETRICA metrics;
        if (GetTextMetricsA(impl_->Dc, &metrics)) size.cy = metrics.tmHeight;
    }
    return {size.cx, size.cy};
}

void GdiFonts::Rasterize(const TFontSpec& font, std::string_view text, const TRect& window, std::uint8_t* coverage,
                         std::ptrdiff_t stride) {
    const std::int32_t width = window.Width(), height = window.Height();
    for (std::int32_t row = 0; row < height; ++row)
        std::fill_n(coverage + row * stride, width, std::uint8_t{0});
    if (width <= 0 || height <= 0) return;
    impl_->Select(font);

    BITMAPINFO info = win32::TopDownDib(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(impl_->Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        return;
    }
    HGDIOBJ old = SelectObject(impl_->Dc, bitmap);
    auto* pixels = static_cast<std::uint32_t*>(bits);
    std::fill_n(pixels, static_cast<std::size_t>(width) * height, 0u);  // black
    SetBkMode(impl_->Dc, TRANSPARENT);
    SetTextColor(impl_->Dc, RGB(255, 255, 255));
    SetTextAlign(impl_->Dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    const std::wstring wide = Wide(text);
    TextOutW(impl_->Dc, -window.Left, -window.Top, wide.c_str(), static_cast<int>(wide.size()));
    GdiFlush();
    // White on black: the green level is the coverage (the same as red and blue without ClearType).
    for (std::int32_t row = 0; row < height; ++row)
        for (std::int32_t column = 0; column < width; ++column)
            coverage[row * stride + column] =
                static_cast<std::uint8_t>((pixels[static_cast<std::size_t>(row) * width + column] >> 8) & 0xFF);
    SelectObject(impl_->Dc, old);
    DeleteObject(bitmap);
}

}  // namespace vantorel::win32
