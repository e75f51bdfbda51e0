// The preview thumbnail's composition and its drawing passes.
#include "startup/Preview.h"

#include "platform/Exceptions.h"
#include "platform/Resources.h"

namespace vantorel {

// Draws a small fixed picture off screen and shows it in a host's window for as long as that
// window stays visible. RunPreview drives it all: it waits for the window, reads its size once,
// paints a white background, composes text and icon into a second bitmap, then alternates showing
// and waiting. A missing icon resource raises EInvalidGraphic before the first pass.
TIcon PreviewIcon() {
    auto bytes = FindResource("MAINICON");
    if (bytes.empty()) throw EInvalidGraphic("The icon MAINICON is not built in");
    return TIcon(bytes);
}

void MakePreviewBackground(TBitmap& background, std::int32_t w, std::int32_t h) {
    background.SetSize(w + 1, h + 1);
    TCanvas& canvas = background.Canvas();
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.FillRect(TRect{0, 0, w, h});
}

void ComposePreviewThumbnail(TBitmap& buffer, const TBitmap& background, const TIcon& icon, std::int32_t w,
                             std::int32_t h) {
    const TRect previewRect{0, 0, w, h};
    buffer.SetSize(w + 1, h + 1);
    TCanvas& canvas = buffer.Canvas();
    // The copy covers the whole area, so text and icon must follow it. With h = 112 the lines
    // start at 53 and 73.
    canvas.CopyRect(previewRect, background.Canvas(), previewRect);
    canvas.Font.Height = kPreviewFontHeight;
    canvas.TextOut(kPreviewTextLeft, PreviewFirstLineTop(h), "Vantorel 02");
    canvas.TextOut(kPreviewTextLeft, PreviewSecondLineTop(h), "Screen Saver");
    canvas.Draw(kPreviewIconLeft, kPreviewIconTop, icon);
}

void RunPreview(IPreviewHost& host) {
    if (!host.WaitUntilVisible()) return;
    const TPreviewSize size = host.OuterSize();
    const std::int32_t w = size.Width, h = size.Height;
    const TIcon icon = PreviewIcon();
    TBitmap background;
    MakePreviewBackground(background, w, h);
    TBitmap buffer(w + 1, h + 1);
    // The thumbnail never changes: composed once, it is shown on every pass.
    ComposePreviewThumbnail(buffer, background, icon, w, h);
    while (host.Visible()) {
        host.Show(buffer, w, h);
        host.WaitForNextPass();
    }
}

}  // namespace vantorel
