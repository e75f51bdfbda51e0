// JPEG decoding through libjpeg-turbo with an error manager of our own: every
// libjpeg error and warning jumps back to us and becomes EInvalidGraphic,
// never a process exit.
#include "platform/Jpeg.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Exceptions.h"
#include "platform/JpegErrors.h"

namespace vantorel {

namespace {

// Outcome of a step of the decoder; plain data only, as it crosses longjmp.
struct DecodeResult {
    bool Ok;
    int Code;
    char Text[JMSG_LENGTH_MAX];
};

// Rows handed to libjpeg in one call: its output comes in groups of rows
// (the MCU height) and every call costs a little.
constexpr int kRowsPerCall = 16;

// libjpeg writes BGRX with 0xFF in the X byte; ours is 0. The rows are decoded
// into a small staging area and copied out with the X byte cleared. The
// staging rows start 4 bytes past a 16-byte boundary: libjpeg-turbo's colour
// conversion writes 16-byte-aligned rows with streaming stores, which would
// send them to memory before the copy reads them back; unaligned rows stay in
// the cache.
struct Staging {
    explicit Staging(std::size_t width)
        : Stride((width + 3) / 4 * 4),
          Storage(std::make_unique_for_overwrite<TPixel[]>(Stride * kRowsPerCall + 4)),
          Rows(Storage.get()) {
        while ((reinterpret_cast<std::uintptr_t>(Rows) & 15u) != 4) ++Rows;
    }
    std::size_t Stride;  // pixels; a multiple of 4, so every row keeps the offset
    std::unique_ptr<TPixel[]> Storage;
    TPixel* Rows;
};

void CopyClearingX(TPixel* to, const TPixel* from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) to[i] = from[i] & 0x00FFFFFFu;
}

}  // namespace

// A decompressor with its error manager. Only trivially destructible objects
// live in the frames that libjpeg may jump out of, so the jump skips no destructor.
struct TJPEGImage::Decoder {
    jpeg_decompress_struct Info;
    TJpegErrorManager Errors;
    bool Created = false;

    ~Decoder() {
        if (Created) jpeg_destroy_decompress(&Info);
    }

    // Reads the header; false (with the error) when it cannot be read.
    bool ReadHeader(const std::uint8_t* data, std::size_t size, DecodeResult& result) {
        InstallJpegErrors(Info, Errors);
        if (setjmp(Errors.Jump) != 0) return Failed(result);
        jpeg_create_decompress(&Info);
        Created = true;
        jpeg_mem_src(&Info, data, static_cast<unsigned long>(size));
        jpeg_read_header(&Info, TRUE);
        result.Ok = true;
        return true;
    }

    // Decodes the image after ReadHeader into `pixels` (width * height, 0x00RRGGBB)
    // through `staging` (made for the image's width).
    bool Decode(TPixel* pixels, const Staging& staging, DecodeResult& result) {
        if (setjmp(Errors.Jump) != 0) return Failed(result);
        Info.out_color_space = JCS_EXT_BGRX;
        Info.scale_num = Info.scale_denom = 1;
        jpeg_start_decompress(&Info);
        const std::size_t width = Info.output_width;
        JSAMPROW rows[kRowsPerCall];
        for (int i = 0; i < kRowsPerCall; ++i) rows[i] = reinterpret_cast<JSAMPROW>(staging.Rows + i * staging.Stride);
        while (Info.output_scanline < Info.output_height) {
            const JDIMENSION first = Info.output_scanline;
            const auto count = std::min<JDIMENSION>(kRowsPerCall, Info.output_height - first);
            const JDIMENSION read = jpeg_read_scanlines(&Info, rows, count);
            for (JDIMENSION r = 0; r < read; ++r)
                CopyClearingX(pixels + (first + r) * width, staging.Rows + r * staging.Stride, width);
        }
        jpeg_finish_decompress(&Info);
        result.Ok = true;
        return true;
    }

private:
    bool Failed(DecodeResult& result) {
        result.Ok = false;
        result.Code = Errors.Code;
        std::snprintf(result.Text, sizeof result.Text, "%s", Errors.Text);
        return false;
    }
};

namespace {

[[noreturn]] void RaiseFrom(const DecodeResult& result) {
    throw EInvalidGraphic("JPEG error #" + std::to_string(result.Code) + ": " + result.Text);
}

}  // namespace

TJPEGImage::TJPEGImage(std::span<const std::uint8_t> data) { LoadFromBytes(data); }

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::LoadFromBytes(std::span<const std::uint8_t> data) {
    data_ = {};
    width_ = height_ = 0;
    progressive_ = decoded_ = false;
    pixels_.reset();
    decoder_.reset();
    if (data.empty()) throw EInvalidGraphic("JPEG error: the picture holds no data");
    auto decoder = std::make_unique<Decoder>();
    DecodeResult result{};
    if (!decoder->ReadHeader(data.data(), data.size(), result)) RaiseFrom(result);
    const std::int64_t width = decoder->Info.image_width, height = decoder->Info.image_height;
    if (width * height > kMaxJpegPixels) {
        throw EInvalidGraphic("JPEG error: a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels is larger than " + std::to_string(kMaxJpegPixels) + " pixels");
    }
    data_ = data;
    width_ = static_cast<std::int32_t>(decoder->Info.image_width);
    height_ = static_cast<std::int32_t>(decoder->Info.image_height);
    progressive_ = decoder->Info.progressive_mode != 0;
    decoder_ = std::move(decoder);  // the first decode goes on from the header read here
}

TGraphicPixels TJPEGImage::Pixels() const {
    if (!decoded_ && width_ > 0 && height_ > 0) {
        // Every pixel is written by the decoder: no zero fill first.
        auto pixels = std::make_unique_for_overwrite<TPixel[]>(static_cast<std::size_t>(width_) *
                                                               static_cast<std::size_t>(height_));
        std::unique_ptr<Decoder> decoder = std::move(decoder_);
        DecodeResult result{};
        // After a failed decode the header is read afresh for the next try.
        if (!decoder) {
            decoder = std::make_unique<Decoder>();
            if (!decoder->ReadHeader(data_.data(), data_.size(), result)) RaiseFrom(result);
        }
        const Staging staging(static_cast<std::size_t>(width_));
        if (!decoder->Decode(pixels.get(), staging, result)) RaiseFrom(result);
        pixels_ = std::move(pixels);
        decoded_ = true;
    }
    return {pixels_.get(), width_, height_, width_, nullptr, 0};
}

}  // namespace vantorel
