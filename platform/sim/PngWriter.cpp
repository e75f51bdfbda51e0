// PNG output through libpng's simplified API.
#include "platform/sim/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

#include "platform/Exceptions.h"

namespace vantorel::sim {

// The input is checked before any file is made, and both later failures remove the temporary file
// before they throw.
void WritePng(const std::string& path, const std::vector<std::uint32_t>& pixels, std::int32_t width,
              std::int32_t height) {
    // The signs are tested first, so the casts see positive numbers; surplus pixels are allowed
    // and ignored.
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height) {
        throw Exception("No picture to write to " + path);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;  // 0x00RRGGBB in memory is B, G, R, X
    // The top byte goes out as alpha, so 0x00112233 must become 0xFF112233 or the picture would be
    // transparent; the caller's pixels stay unchanged.
    std::vector<std::uint32_t> opaque(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(width) * height);
    for (auto& p : opaque) p |= 0xFF000000u;

    const std::string temp = path + ".part";
    if (!png_image_write_to_file(&image, temp.c_str(), 0, opaque.data(), 0, nullptr)) {
        std::string reason = image.message;
        std::remove(temp.c_str());
        throw Exception("Unable to write " + path + ": " + reason);
    }
    // With an error code, a failed rename gets here as a value, so the temporary file can be
    // removed first.
    std::error_code error;
    std::filesystem::rename(temp, path, error);
    if (error) {
        std::remove(temp.c_str());
        throw Exception("Unable to write " + path + ": " + error.message());
    }
}

}  // namespace vantorel::sim
