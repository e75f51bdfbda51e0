// JPEG decoding through libjpeg-turbo with an error manager of our own: every
// libjpeg error and warning jumps back to us and becomes EInvalidGraphic,
// never a process exit.
#include "platform/Jpeg.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/Exceptions.h"
#include "platform/JpegErrors.h"

namespace vantorel {

namespace {

// Outcome of one pass over the stream; plain data only, as it crosses longjmp.
struct DecodeResult {
    bool Ok;
    int Code;
    char Text[JMSG_LENGTH_MAX];
    std::int32_t Width;
    std::int32_t Height;
    bool Progressive;
};

// Reads the header and, when `pixels` is given, decodes the image into it
// (width * height pixels, 0x00RRGGBB). Only trivially destructible objects live
// in this frame, so the jump from the error manager skips no destructor.
void RunDecoder(const std::uint8_t* data, std::size_t size, TPixel* pixels, DecodeResult& result) {
    jpeg_decompress_struct info;
    TJpegErrorManager errors;
    InstallJpegErrors(info, errors);
    result.Ok = false;
    if (setjmp(errors.Jump) != 0) {
        result.Code = errors.Code;
        std::snprintf(result.Text, sizeof result.Text, "%s", errors.Text);
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    result.Width = static_cast<std::int32_t>(info.image_width);
    result.Height = static_cast<std::int32_t>(info.image_height);
    result.Progressive = info.progressive_mode != 0;
    if (pixels != nullptr) {
        info.out_color_space = JCS_EXT_BGRX;
        info.scale_num = info.scale_denom = 1;
        jpeg_start_decompress(&info);
        const std::size_t width = info.output_width;
        while (info.output_scanline < info.output_height) {
            TPixel* row = pixels + static_cast<std::size_t>(info.output_scanline) * width;
            JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row)};
            jpeg_read_scanlines(&info, rows, 1);
            for (std::size_t x = 0; x < width; ++x) row[x] &= 0x00FFFFFFu;  // the X byte is ours: 0
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    result.Ok = true;
}

[[noreturn]] void RaiseFrom(const DecodeResult& result) {
    throw EInvalidGraphic("JPEG error #" + std::to_string(result.Code) + ": " + result.Text);
}

}  // namespace

TJPEGImage::TJPEGImage(std::span<const std::uint8_t> data) { LoadFromBytes(data); }

void TJPEGImage::LoadFromBytes(std::span<const std::uint8_t> data) {
    data_ = {};
    width_ = height_ = 0;
    progressive_ = decoded_ = false;
    pixels_.clear();
    pixels_.shrink_to_fit();
    if (data.empty()) throw EInvalidGraphic("JPEG error: the picture holds no data");
    DecodeResult result{};
    RunDecoder(data.data(), data.size(), nullptr, result);
    if (!result.Ok) RaiseFrom(result);
    if (std::int64_t{result.Width} * result.Height > kMaxJpegPixels) {
        throw EInvalidGraphic("JPEG error: a picture of " + std::to_string(result.Width) + " x " +
                              std::to_string(result.Height) + " pixels is larger than " +
                              std::to_string(kMaxJpegPixels) + " pixels");
    }
    data_ = data;
    width_ = result.Width;
    height_ = result.Height;
    progressive_ = result.Progressive;
}

TGraphicPixels TJPEGImage::Pixels() const {
    if (!decoded_ && width_ > 0 && height_ > 0) {
        std::vector<TPixel> pixels(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
        DecodeResult result{};
        RunDecoder(data_.data(), data_.size(), pixels.data(), result);
        if (!result.Ok) RaiseFrom(result);
        pixels_ = std::move(pixels);
        decoded_ = true;
    }
    return {pixels_.data(), width_, height_, width_, nullptr, 0};
}

}  // namespace vantorel
