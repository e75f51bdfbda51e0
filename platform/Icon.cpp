// Reading .ico files: the directory, the choice of image, and the device-
// independent bitmaps (colour image and AND mask) of the chosen image.
#include "platform/Icon.h"

#include <string>

#include "platform/Exceptions.h"

namespace vantorel {

namespace {

// Little-endian reads that fail instead of reading past the end.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
    // Compares count with what is left after offset instead of adding the two, so a huge offset
    // from the file cannot wrap round and pass.
    bool Has(std::size_t offset, std::size_t count) const {
        return offset <= data_.size() && count <= data_.size() - offset;
    }
    // The reads below check no range themselves; the caller first covers the bytes with Has.
    std::uint32_t U8(std::size_t at) const { return data_[at]; }
    // The low byte comes first: the bytes 0x34 0x12 give 0x1234.
    std::uint32_t U16(std::size_t at) const { return data_[at] | (std::uint32_t{data_[at + 1]} << 8); }
    std::uint32_t U32(std::size_t at) const { return U16(at) | (U16(at + 2) << 16); }
    const std::uint8_t* At(std::size_t at) const { return data_.data() + at; }

private:
    std::span<const std::uint8_t> data_;
};

[[noreturn]] void Invalid(const std::string& why) { throw EInvalidGraphic("Invalid icon: " + why); }

struct Candidate {
    std::size_t Offset = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    int BitCount = 0;
};

// The bitmap header of an entry, or nothing when the entry holds no usable
// device-independent bitmap (a PNG image, an unknown depth, a bad header).
bool ReadEntry(const Reader& in, Candidate& c) {
    // 40 bytes cover each header field read here and the palette count that LoadFromBytes takes
    // from offset 32. A PNG entry gets past this line, as its signature read as a number is above
    // 40, but its next four bytes give a width far over 256.
    if (!in.Has(c.Offset, 40) || in.U32(c.Offset) < 40) return false;
    const auto width = static_cast<std::int32_t>(in.U32(c.Offset + 4));
    const auto doubleHeight = static_cast<std::int32_t>(in.U32(c.Offset + 8));
    const int bits = static_cast<int>(in.U16(c.Offset + 14));
    const std::uint32_t compression = in.U32(c.Offset + 16);
    // The stored height counts the colour rows and the AND mask rows together, so a 32-row icon
    // says 64; odd values cannot be halved. Negative heights are refused too, which is why the
    // decoder can take the rows as bottom-up.
    if (width <= 0 || width > 256 || doubleHeight <= 0 || doubleHeight % 2 != 0 || doubleHeight > 512) return false;
    if (compression != 0) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    c.Width = width;
    c.Height = doubleHeight / 2;
    c.BitCount = bits;
    return true;
}

// Rows are padded to whole 4-byte units: 32 pixels at 1 bit take 4 bytes, 33 take 8, and 3 pixels
// at 24 bits (9 bytes) take 12.
std::size_t RowBytes(std::int32_t width, int bits) {
    return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
}

}  // namespace

TIcon::TIcon(std::span<const std::uint8_t> data) { LoadFromBytes(data); }

void TIcon::LoadFromBytes(std::span<const std::uint8_t> data) {
    // Emptied before any check, so each Invalid below leaves an empty picture and not the previous
    // one.
    width_ = height_ = bitCount_ = 0;
    pixels_.clear();
    mask_.clear();
    const Reader in(data);
    if (!in.Has(0, 6) || in.U16(0) != 0 || in.U16(2) != 1) Invalid("not an icon file");
    const std::size_t count = in.U16(4);
    if (count == 0) Invalid("the file holds no image");
    // Directory entries are 16 bytes each and follow the 6-byte file header.
    if (!in.Has(6, count * 16)) Invalid("the image directory is cut short");

    // The 32 x 32 image with the most colours; without one, the largest image.
    Candidate best;
    bool found = false;
    // A 32 x 32 image wins first, then the greater depth, and area decides only between equal
    // depths: a 16 x 16 image at 32 bits beats a 48 x 48 one at 8 bits. On a full tie the earlier
    // entry stays.
    auto better = [](const Candidate& a, const Candidate& b) {
        const bool a32 = a.Width == 32 && a.Height == 32, b32 = b.Width == 32 && b.Height == 32;
        if (a32 != b32) return a32;
        if (a.BitCount != b.BitCount) return a.BitCount > b.BitCount;
        return a.Width * a.Height > b.Width * b.Height;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + i * 16;
        Candidate c;
        // Only the offset is taken from the directory entry; size and depth come from the bitmap
        // header it points to.
        c.Offset = in.U32(entry + 12);
        if (!ReadEntry(in, c)) continue;
        if (!found || better(c, best)) best = c;
        found = true;
    }
    if (!found) Invalid("no image in a readable format");

    const std::size_t header = in.U32(best.Offset);
    const std::size_t colours = best.BitCount <= 8 ? std::size_t{1} << best.BitCount : 0;
    const std::size_t used = in.U32(best.Offset + 32);
    // A count of 0, or one above what the depth can index, means the full palette. At 4 bits a
    // count of 10 gives 10 entries (40 bytes) before the pixel rows, and a count of 0 gives 16.
    const std::size_t paletteSize = best.BitCount <= 8 && used != 0 && used < colours ? used : colours;
    // The palette starts after the header's own stated size, so headers longer than 40 bytes are
    // stepped over.
    const std::size_t palette = best.Offset + header;
    const std::size_t colourRow = RowBytes(best.Width, best.BitCount);
    const std::size_t maskRow = RowBytes(best.Width, 1);
    const std::size_t image = palette + paletteSize * 4;
    const std::size_t mask = image + colourRow * static_cast<std::size_t>(best.Height);
    const std::size_t end = mask + maskRow * static_cast<std::size_t>(best.Height);
    // One check for header, palette, colour rows and mask rows together; the loops below take row
    // pointers without checking again.
    if (!in.Has(best.Offset, end - best.Offset)) Invalid("the image data is cut short");

    const auto w = static_cast<std::size_t>(best.Width), h = static_cast<std::size_t>(best.Height);
    // Decoded into locals, because a bad palette index can still throw halfway; the members are
    // set only once every pixel is done.
    std::vector<TPixel> pixels(w * h);
    std::vector<std::uint8_t> opacity(w * h);
    bool anyAlpha = false;
    for (std::size_t y = 0; y < h; ++y) {
        const std::size_t fileRow = h - 1 - y;  // rows are stored bottom-up
        const std::uint8_t* row = in.At(image + fileRow * colourRow);
        const std::uint8_t* andRow = in.At(mask + fileRow * maskRow);
        for (std::size_t x = 0; x < w; ++x) {
            std::size_t entry = 0;
            TPixel pixel = 0;
            std::uint8_t alpha = 255;
            switch (best.BitCount) {
                // The leftmost pixel sits in the highest bit: x = 10 is byte 1, shifted right by
                // 5. At 4 bits an even x is the high half of its byte.
                case 1: entry = (row[x / 8] >> (7 - x % 8)) & 1u; break;
                case 4: entry = (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xFu; break;
                case 8: entry = row[x]; break;
                case 24: pixel = row[3 * x] | (TPixel{row[3 * x + 1]} << 8) | (TPixel{row[3 * x + 2]} << 16); break;
                default:
                    pixel = row[4 * x] | (TPixel{row[4 * x + 1]} << 8) | (TPixel{row[4 * x + 2]} << 16);
                    alpha = row[4 * x + 3];
                    anyAlpha = anyAlpha || alpha != 0;
                    break;
            }
            if (best.BitCount <= 8) {
                // Needed when the palette is shorter than the depth allows: with 10 entries, index
                // 12 would take its colour from the pixel rows.
                if (entry >= paletteSize) Invalid("a pixel names a colour beyond the palette");
                const std::uint8_t* quad = in.At(palette + entry * 4);  // blue, green, red, reserved
                pixel = quad[0] | (TPixel{quad[1]} << 8) | (TPixel{quad[2]} << 16);
            }
            const bool transparent = ((andRow[x / 8] >> (7 - x % 8)) & 1u) != 0;
            pixels[y * w + x] = pixel;
            opacity[y * w + x] = best.BitCount == 32 ? alpha : (transparent ? 0 : 255);
        }
    }
    // A 32-bit image whose alpha channel is all zero is masked by its AND mask.
    if (best.BitCount == 32 && !anyAlpha) {
        // This needs a second pass, since only after the last pixel is it known that no alpha was
        // set; without it such an icon would be invisible.
        for (std::size_t y = 0; y < h; ++y) {
            const std::uint8_t* andRow = in.At(mask + (h - 1 - y) * maskRow);
            for (std::size_t x = 0; x < w; ++x)
                opacity[y * w + x] = ((andRow[x / 8] >> (7 - x % 8)) & 1u) != 0 ? 0 : 255;
        }
    }
    pixels_ = std::move(pixels);
    mask_ = std::move(opacity);
    width_ = best.Width;
    height_ = best.Height;
    bitCount_ = best.BitCount;
}

TGraphicPixels TIcon::Pixels() const {
    // The view points into this icon's vectors, so it holds only until the next load or the icon's
    // end.
    return {pixels_.data(), width_, height_, width_, mask_.empty() ? nullptr : mask_.data(), width_};
}

}  // namespace vantorel
