// JPEG through libjpeg-turbo, PNG through libpng, each in a frame that holds
// only plain data (the libraries' errors arrive by longjmp), feeding the row
// scaler; the EXIF orientation is applied to the scaled result.
#include "platform/PictureFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <png.h>

#include "platform/Exceptions.h"
#include "platform/JpegErrors.h"
#include "platform/Resample.h"

namespace vantorel {

namespace {

// Turns the bytes of a JPEG or PNG file into size and orientation data, or into a scaled, upright
// pixel array. ReadPictureInfo picks the format by signature and runs a header-only pass; its
// result then goes to DecodePicture with the same bytes, which runs a pass with a scaler attached.
// RunJpeg and RunPng report a library error by leaving Ok false and a text in the pass struct, and
// their caller raises EInvalidGraphic after they have returned. A raised cancel flag is not an
// error: the pass then ends with both Ok and Cancelled true.
constexpr std::size_t kTextSize = 200;
// The most memory libpng may take for one ancillary chunk (a compressed text
// or profile that inflates without end is refused there).
constexpr png_alloc_size_t kMaxPngChunk = 8u << 20;

// The 64-bit parameters keep the product from wrapping: 100,000 x 100,000 gives 10,000,000,000,
// which 32 bits cannot hold. A picture of exactly kMaxPicturePixels is still accepted.
bool TooLarge(std::int64_t width, std::int64_t height) { return width * height > kMaxPicturePixels; }

[[noreturn]] void Invalid(const std::string& text) { throw EInvalidGraphic(text); }

// Reads two bytes in the file's byte order, whatever the machine's own: 2A 00 little-endian and 00
// 2A big-endian both give 42. The caller checks the bounds.
std::uint32_t Read16(const std::uint8_t* p, bool little) {
    return little ? (p[0] | p[1] << 8) : (p[0] << 8 | p[1]);
}
std::uint32_t Read32(const std::uint8_t* p, bool little) {
    // The top byte is widened to unsigned before the shift, because as a plain int a value of 0x80
    // or more would be shifted into the sign bit.
    return little ? (p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24)
                  : (static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
}

// One pass of libjpeg over the bytes: the header, and with a scaler the
// decode at scale `ScaleNum` / 8. Plain data only: it crosses longjmp.
struct JpegPass {
    const std::uint8_t* Data;
    std::size_t Size;
    TRowResampler* Scaler;  // null: the header only
    TPixel* Row;            // one output row when decoding
    unsigned ScaleNum;
    const std::atomic<bool>* Cancel;
    // Ok stays true for a cancelled pass and for a picture over the size limit, so callers have to
    // look at Cancelled and the sizes as well.
    bool Ok, Cancelled;
    int Code;
    char Text[JMSG_LENGTH_MAX];
    // Size as coded in the header, before any DCT scaling; meaningful once Ok is true.
    std::uint32_t Width, Height;
    int Orientation;
};

// Runs header and decode in one frame without objects that need destruction, since a longjmp out
// of libjpeg would skip their destructors.
void RunJpeg(JpegPass& pass) {
    jpeg_decompress_struct info;
    TJpegErrorManager errors;
    InstallJpegErrors(info, errors);
    pass.Ok = pass.Cancelled = false;
    // Has to be set before the first libjpeg call that can fail. An error lands here with a
    // nonzero result; code and text are copied out because the error manager dies with this frame.
    if (setjmp(errors.Jump) != 0) {
        pass.Code = errors.Code;
        std::snprintf(pass.Text, sizeof pass.Text, "%s", errors.Text);
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, pass.Data, static_cast<unsigned long>(pass.Size));
    // Markers are kept only if asked for before the header is read. Only the header pass needs
    // them, as DecodePicture takes the orientation from its TPictureInfo.
    if (!pass.Scaler) jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    pass.Width = info.image_width;
    pass.Height = info.image_height;
    pass.Orientation = 1;
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        // A file can carry several APP1 segments, and those without usable EXIF data answer 1, so
        // the search goes on until one gives another orientation.
        if (m->marker == JPEG_APP0 + 1 && pass.Orientation == 1)
            pass.Orientation = ExifOrientation({m->data, m->data_length});
    }
    // An oversized picture skips the decode but still ends with Ok true; the caller's CheckSize
    // then refuses it with its dimensions in the message.
    if (pass.Scaler && !TooLarge(pass.Width, pass.Height)) {
        // Writes blue, green, red and a filler byte, which on a little-endian machine is the
        // layout of 0x00RRGGBB, so rows decode straight into TPixel storage.
        info.out_color_space = JCS_EXT_BGRX;
        info.scale_num = pass.ScaleNum;
        info.scale_denom = 8;
        info.dct_method = JDCT_ISLOW;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            if (pass.Cancel && pass.Cancel->load(std::memory_order_relaxed)) {
                pass.Cancelled = true;
                break;
            }
            JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(pass.Row)};
            jpeg_read_scanlines(&info, rows, 1);
            pass.Scaler->PushRow(pass.Row);
        }
        // jpeg_finish_decompress raises an error while scanlines are still unread, so a cancelled
        // decode has to be aborted instead.
        if (pass.Cancelled) {
            jpeg_abort_decompress(&info);
        } else {
            jpeg_finish_decompress(&info);
        }
    }
    jpeg_destroy_decompress(&info);
    pass.Ok = true;
}

// State of one libpng run, reached from the callbacks through libpng's error and io pointers. Like
// JpegPass it holds plain data only, because errors jump past it.
struct PngPass {
    const std::uint8_t* Data;
    std::size_t Size;
    // Bytes already handed to libpng; never more than Size.
    std::size_t Position;
    TRowResampler* Scaler;  // null: the header only
    std::uint8_t* Bytes;    // one row (or, interlaced, the whole image) of 4-byte pixels
    TPixel* Row;            // one scaler row
    TPixel Background;
    const std::atomic<bool>* Cancel;
    bool Ok, Cancelled;
    char Text[kTextSize];
    std::uint32_t Width, Height;
    bool Interlaced;
};

// Must not return to libpng. It stores the message in the pass and jumps to the setjmp in RunPng,
// which frees the library's structures.
[[noreturn]] void PngOnError(png_structp png, png_const_charp message) {
    auto* pass = static_cast<PngPass*>(png_get_error_ptr(png));
    std::snprintf(pass->Text, sizeof pass->Text, "%s", message);
    png_longjmp(png, 1);
}
void PngOnWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, std::size_t count) {
    auto* pass = static_cast<PngPass*>(png_get_io_ptr(png));
    // Position never passes Size, so the subtraction cannot wrap. png_error does not return, so
    // the copy below runs only when all the bytes are there.
    if (count > pass->Size - pass->Position) png_error(png, "the file ends early");
    std::memcpy(out, pass->Data + pass->Position, count);
    pass->Position += count;
}

// B, G, R, A bytes laid over the background into 0x00RRGGBB.
void Flatten(const std::uint8_t* bytes, std::uint32_t width, TPixel background, TPixel* row) {
    for (std::uint32_t x = 0; x < width; ++x, bytes += 4) {
        const std::uint32_t a = bytes[3];
        auto mix = [&](std::uint32_t c, int shift) {
            const std::uint32_t bg = (background >> shift) & 0xFF;
            // Adding 127 before dividing by 255 rounds to nearest: c = 200, a = 128 over a
            // background of 0 gives (25600 + 127) / 255 = 100. With a = 0 the background comes out
            // unchanged.
            return ((c * a + bg * (255 - a) + 127) / 255) << shift;
        };
        row[x] = a == 255 ? (TPixel{bytes[2]} << 16 | TPixel{bytes[1]} << 8 | bytes[0])
                          : (mix(bytes[2], 16) | mix(bytes[1], 8) | mix(bytes[0], 0));
    }
}

// Does the header alone when Scaler is null, otherwise also the rows. Both ways out after a
// successful setup destroy the libpng structures, and Ok turns true only at the very end.
void RunPng(PngPass& pass) {
    pass.Ok = pass.Cancelled = false;
    pass.Text[0] = '\0';
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &pass, PngOnError, PngOnWarning);
    if (!png) {
        std::snprintf(pass.Text, sizeof pass.Text, "out of memory");
        return;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(pass.Text, sizeof pass.Text, "out of memory");
        return;
    }
    // Errors raised by the calls below come back here with the message already in pass.Text; Ok is
    // still false from the start.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    png_set_chunk_malloc_max(png, kMaxPngChunk);
    png_set_read_fn(png, &pass, PngRead);
    png_read_info(png, info);
    pass.Width = png_get_image_width(png, info);
    pass.Height = png_get_image_height(png, info);
    pass.Interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (pass.Scaler && !TooLarge(pass.Width, pass.Height)) {
        // These transforms bring every colour type and depth to four 8-bit channels in B, G, R, A
        // order, as Flatten expects. Palette, low-depth gray and transparency chunks are expanded
        // first, and an opaque alpha is added only where none exists. They must be set before
        // png_read_update_info.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        // Gives 1 for a plain image and 7 for an interlaced one; each pass then walks over all the
        // rows.
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        const std::size_t stride = static_cast<std::size_t>(pass.Width) * 4;
        for (int p = 0; p < passes && !pass.Cancelled; ++p) {
            for (std::uint32_t y = 0; y < pass.Height; ++y) {
                if (pass.Cancel && pass.Cancel->load(std::memory_order_relaxed)) {
                    pass.Cancelled = true;
                    break;
                }
                // An interlaced pass fills in only some pixels of a row and needs what earlier
                // passes left there, so each row keeps its own place in Bytes. A plain image
                // reuses a single row.
                std::uint8_t* row = pass.Interlaced ? pass.Bytes + y * stride : pass.Bytes;
                png_read_row(png, row, nullptr);
                if (!pass.Interlaced) {
                    Flatten(row, pass.Width, pass.Background, pass.Row);
                    pass.Scaler->PushRow(pass.Row);
                }
            }
        }
        // Only after the last pass are the interlaced rows complete, so they are flattened and
        // pushed here, from top to bottom.
        if (pass.Interlaced && !pass.Cancelled) {
            for (std::uint32_t y = 0; y < pass.Height; ++y) {
                Flatten(pass.Bytes + y * stride, pass.Width, pass.Background, pass.Row);
                pass.Scaler->PushRow(pass.Row);
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    pass.Ok = true;
}

bool IsJpeg(std::span<const std::uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }
bool IsPng(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return b.size() >= 8 && std::memcmp(b.data(), kSignature, 8) == 0;
}

JpegPass NewJpegPass(std::span<const std::uint8_t> bytes) {
    JpegPass pass{};
    pass.Data = bytes.data();
    pass.Size = bytes.size();
    return pass;
}
// Each run needs a fresh pass: Position starts at 0 here and is moved forward by reading.
PngPass NewPngPass(std::span<const std::uint8_t> bytes) {
    PngPass pass{};
    pass.Data = bytes.data();
    pass.Size = bytes.size();
    return pass;
}

[[noreturn]] void RaiseJpeg(const JpegPass& pass) {
    Invalid("JPEG error #" + std::to_string(pass.Code) + ": " + pass.Text);
}
[[noreturn]] void RaisePng(const PngPass& pass) { Invalid(std::string("PNG error: ") + pass.Text); }

// Raises for an empty or oversized picture. Callers check Ok first, because a failed pass may not
// have filled in the sizes.
void CheckSize(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) Invalid("The picture has no pixels");
    if (TooLarge(width, height))
        Invalid("The picture has " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels, more than 100 megapixels");
}

}  // namespace

int ExifOrientation(std::span<const std::uint8_t> app1) {
    static constexpr std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    // Six bytes of identifier plus the eight-byte TIFF header; anything shorter cannot hold the
    // fields read below.
    if (app1.size() < 6 + 8 || std::memcmp(app1.data(), kExif, 6) != 0) return 1;
    const std::uint8_t* tiff = app1.data() + 6;
    const std::size_t size = app1.size() - 6;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I') {
        little = true;
    } else if (tiff[0] == 'M' && tiff[1] == 'M') {
        little = false;
    } else {
        return 1;
    }
    if (Read16(tiff + 2, little) != 42) return 1;
    const std::uint32_t ifd = Read32(tiff + 4, little);
    // Offsets count from the TIFF header. Testing ifd > size first keeps the unsigned subtraction
    // from wrapping.
    if (ifd > size || size - ifd < 2) return 1;
    const std::uint32_t count = Read16(tiff + ifd, little);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = ifd + 2 + static_cast<std::size_t>(i) * 12;
        // The entry count comes from the file, so each 12-byte entry is checked before it is read.
        // With ifd = 8 the first entry starts at 10 and needs a size of at least 22.
        if (at + 12 > size) return 1;
        const std::uint8_t* entry = tiff + at;
        if (Read16(entry, little) != 0x0112) continue;
        // SHORT, one value, held in the entry itself.
        if (Read16(entry + 2, little) != 3 || Read32(entry + 4, little) != 1) return 1;
        const std::uint32_t value = Read16(entry + 8, little);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

TPictureInfo ReadPictureInfo(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) Invalid("The file is empty");
    TPictureInfo info;
    if (IsJpeg(bytes)) {
        JpegPass pass = NewJpegPass(bytes);
        RunJpeg(pass);
        if (!pass.Ok) RaiseJpeg(pass);
        CheckSize(pass.Width, pass.Height);
        info.Kind = TPictureKind::Jpeg;
        info.StoredWidth = static_cast<std::int32_t>(pass.Width);
        info.StoredHeight = static_cast<std::int32_t>(pass.Height);
        info.Orientation = pass.Orientation;
        return info;
    }
    if (IsPng(bytes)) {
        PngPass pass = NewPngPass(bytes);
        RunPng(pass);
        if (!pass.Ok) RaisePng(pass);
        CheckSize(pass.Width, pass.Height);
        info.Kind = TPictureKind::Png;
        info.StoredWidth = static_cast<std::int32_t>(pass.Width);
        info.StoredHeight = static_cast<std::int32_t>(pass.Height);
        return info;
    }
    Invalid("The file is neither a JPEG nor a PNG picture");
}

// Kind selects the decoder without looking at the signature again, so `info` must come from
// ReadPictureInfo on the same bytes.
std::vector<TPixel> DecodePicture(std::span<const std::uint8_t> bytes, const TPictureInfo& info, std::int32_t width,
                                  std::int32_t height, TPixel background, const std::atomic<bool>* cancel) {
    // Negative sizes become 0 and are refused, so the casts and buffer sizes below work with
    // positive, bounded values.
    CheckSize(static_cast<std::uint32_t>(std::max(0, info.StoredWidth)),
              static_cast<std::uint32_t>(std::max(0, info.StoredHeight)));
    width = std::max(1, width);
    height = std::max(1, height);
    const bool swap = info.Orientation >= 5 && info.Orientation <= 8;
    // The target in stored orientation; turned upright once scaled.
    const std::int32_t targetWidth = swap ? height : width, targetHeight = swap ? width : height;
    const auto sw = static_cast<std::uint32_t>(info.StoredWidth), sh = static_cast<std::uint32_t>(info.StoredHeight);
    bool cancelled = false;
    std::vector<TPixel> scaled;
    if (info.Kind == TPictureKind::Jpeg) {
        // The smallest DCT scale that still gives at least the target's pixels.
        unsigned num = 8;
        // libjpeg rounds scaled sizes up, as the + 7 does. For 4000 x 3000 to 1000 x 700, n = 1
        // gives 500 x 375, too small, and n = 2 gives 1000 x 750, so num = 2. When enlarging, no n
        // fits and num stays 8.
        for (unsigned n = 1; n < 8; ++n) {
            if ((sw * n + 7) / 8 >= static_cast<std::uint32_t>(targetWidth) &&
                (sh * n + 7) / 8 >= static_cast<std::uint32_t>(targetHeight)) {
                num = n;
                break;
            }
        }
        // Must equal libjpeg's own output size, since it sets both the row buffer's length and the
        // number of rows the scaler expects.
        const std::uint32_t ow = (sw * num + 7) / 8, oh = (sh * num + 7) / 8;
        TRowResampler scaler(static_cast<std::int32_t>(ow), static_cast<std::int32_t>(oh), targetWidth, targetHeight);
        std::vector<TPixel> row(ow);
        JpegPass pass = NewJpegPass(bytes);
        pass.Scaler = &scaler;
        pass.Row = row.data();
        pass.ScaleNum = num;
        pass.Cancel = cancel;
        RunJpeg(pass);
        if (!pass.Ok) RaiseJpeg(pass);
        if (pass.Width != sw || pass.Height != sh) Invalid("The picture changed while it was read");
        cancelled = pass.Cancelled;
        if (!cancelled && !scaler.Complete()) Invalid("JPEG error: the picture ends early");
        scaled = std::move(scaler.Target());
    } else {
        TRowResampler scaler(static_cast<std::int32_t>(sw), static_cast<std::int32_t>(sh), targetWidth, targetHeight);
        // A header pass comes first because the buffer size depends on interlacing, which
        // TPictureInfo does not carry.
        PngPass header = NewPngPass(bytes);
        RunPng(header);
        if (!header.Ok) RaisePng(header);
        if (header.Width != sw || header.Height != sh) Invalid("The picture changed while it was read");
        // For 1000 x 800 this is 4,000 bytes, or 3,200,000 when interlaced.
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(sw) * 4 * (header.Interlaced ? sh : 1));
        std::vector<TPixel> row(sw);
        PngPass pass = NewPngPass(bytes);
        pass.Scaler = &scaler;
        pass.Bytes = buffer.data();
        pass.Row = row.data();
        pass.Background = background;
        pass.Cancel = cancel;
        RunPng(pass);
        if (!pass.Ok) RaisePng(pass);
        cancelled = pass.Cancelled;
        scaled = std::move(scaler.Target());
    }
    // A cancelled decode leaves the scaled rows incomplete, so they are dropped before the
    // orientation step.
    if (cancelled) return {};
    return Orient(scaled, targetWidth, targetHeight, info.Orientation);
}

}  // namespace vantorel
