// Pictures made in code for the picture-folder tests: JPEGs (optionally with
// an EXIF orientation, progressive), PNGs of several colour types, damaged
// variants, and temporary folders that remove themselves.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace vantorel::fixtures {

using TPixelAt = std::function<std::uint32_t(std::int32_t x, std::int32_t y)>;  // 0xAARRGGBB for PNG, 0x00RRGGBB for JPEG

// Builds pictures in memory for the tests and helps put them on disk. MakeJpeg and MakePng ask a
// TPixelAt function for the colour at x, y and hand the rows to libjpeg or libpng, which write
// into a byte vector. The damaging helpers take such finished bytes and patch the size fields at
// their fixed places in the header. WriteFile and TTempFolder then give the bytes a place in a
// folder that lives as long as its object.
inline std::uint32_t Solid(std::uint32_t colour, std::int32_t, std::int32_t) { return colour; }

// Four quadrants: upper left red, upper right green, lower left blue, lower right white.
inline TPixelAt Quadrants(std::int32_t width, std::int32_t height) {
    // The sizes are captured by value, so the function may outlive this call. With an odd width of
    // 5 the left half gets 2 columns and the right half 3. The alpha byte is 0, which suits JPEG;
    // in a PNG with alpha these colours would be transparent.
    return [=](std::int32_t x, std::int32_t y) -> std::uint32_t {
        const bool right = x >= width / 2, lower = y >= height / 2;
        if (!lower) return right ? 0x00FF00u : 0xFF0000u;
        return right ? 0xFFFFFFu : 0x0000FFu;
    };
}

// The APP1 block of an EXIF orientation: "Exif\0\0", a TIFF header and one IFD entry.
inline std::vector<std::uint8_t> ExifBlock(int orientation, bool bigEndian = false) {
    // Writes in the byte order the block declares: 0x0112 becomes 01 12 in big-endian and 12 01 in
    // little-endian order.
    auto u16 = [&](std::vector<std::uint8_t>& out, std::uint32_t v) {
        if (bigEndian) out.insert(out.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
        else out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    auto u32 = [&](std::vector<std::uint8_t>& out, std::uint32_t v) {
        if (bigEndian) { u16(out, v >> 16); u16(out, v & 0xFFFF); }
        else { u16(out, v & 0xFFFF); u16(out, v >> 16); }
    };
    std::vector<std::uint8_t> b{'E', 'x', 'i', 'f', 0, 0};
    b.insert(b.end(), bigEndian ? std::initializer_list<std::uint8_t>{'M', 'M'} : std::initializer_list<std::uint8_t>{'I', 'I'});
    u16(b, 42);
    // Offsets count from the byte order mark, not from the start of the block, so 8 means the IFD
    // begins at b[14], right after this number.
    u32(b, 8);
    u16(b, 2);  // two entries: another tag first, then the orientation
    u16(b, 0x010F), u16(b, 2), u32(b, 4), u32(b, 0x41424300);  // Make "ABC"
    // Tag, type 3 (a 16-bit number), count 1, then a value field of 4 bytes. A short value sits in
    // the first two of them in either byte order, so it is written as two 16-bit numbers; one
    // 32-bit write would put it in the wrong half for big-endian.
    u16(b, 0x0112), u16(b, 3), u32(b, 1), u16(b, static_cast<std::uint32_t>(orientation)), u16(b, 0);
    // A next-IFD offset of zero ends the chain. The whole block is 44 bytes long.
    u32(b, 0);
    return b;
}

// Tests fill this by position, as in {95, false, {}}, so the order of the fields is part of its
// use.
struct TJpegOptions {
    int Quality = 95;
    bool Progressive = false;
    std::vector<std::uint8_t> App1;  // written as an APP1 marker when not empty
};

inline std::vector<std::uint8_t> MakeJpeg(std::int32_t width, std::int32_t height, const TPixelAt& at,
                                          const TJpegOptions& options = {}) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which already reports
    // through it. The standard one ends the process on an error, so no failure has to be handled
    // here.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes libjpeg allocate the memory and grow it as needed. The
    // pointer and the size are final after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. Quality and progression change
    // what the defaults filled in and therefore come after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.Quality, TRUE);
    if (options.Progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // libjpeg takes extra markers just between jpeg_start_compress and the first scanline.
    if (!options.App1.empty())
        jpeg_write_marker(&info, JPEG_APP0 + 1, options.App1.data(), static_cast<unsigned>(options.App1.size()));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t p = at(x, y);
            row[x * 3] = std::uint8_t(p >> 16), row[x * 3 + 1] = std::uint8_t(p >> 8), row[x * 3 + 2] = std::uint8_t(p);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied out before the buffer is freed. jpeg_destroy_compress doesn't release a
    // buffer handed out by jpeg_mem_dest, so that is left to the caller.
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

struct TPngOptions {
    int ColorType = PNG_COLOR_TYPE_RGB_ALPHA;  // RGB, RGB_ALPHA, GRAY (from the green channel), PALETTE
    int BitDepth = 8;                          // 8 or 16 (not for PALETTE)
    bool Interlaced = false;
    std::vector<std::pair<std::string, std::string>> CompressedTexts;  // zTXt chunks
};

inline std::vector<std::uint8_t> MakePng(std::int32_t width, std::int32_t height, const TPixelAt& at,
                                         const TPngOptions& options = {}) {
    std::vector<std::uint8_t> out;
    // No error handlers are given and no setjmp is set up, so an error inside libpng ends the
    // program instead of returning here.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A C callback can't capture anything, so the address of out travels as libpng's io pointer
    // and is fetched back inside the lambda.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, std::size_t n) {
            auto* o = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), options.BitDepth,
                 options.ColorType, options.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    std::vector<std::uint32_t> paletteColours;
    // The palette has to be written before the pixels, so a first pass over the picture gathers
    // the colours in the order they appear, without their alpha. A picture may use at most 256 of
    // them, as an index is one byte.
    if (options.ColorType == PNG_COLOR_TYPE_PALETTE) {
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                const std::uint32_t c = at(x, y) & 0xFFFFFF;
                if (std::find(paletteColours.begin(), paletteColours.end(), c) == paletteColours.end())
                    paletteColours.push_back(c);
            }
        for (std::uint32_t c : paletteColours) palette.push_back({png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    std::vector<png_text> texts;
    for (const auto& [key, text] : options.CompressedTexts) {
        png_text t{};
        t.compression = PNG_TEXT_COMPRESSION_zTXt;
        t.key = const_cast<char*>(key.c_str());
        t.text = const_cast<char*>(text.c_str());
        t.text_length = text.size();
        texts.push_back(t);
    }
    // Set before png_write_info, so the text chunks stand ahead of the image data and a reader
    // meets them first.
    if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
    png_write_info(png, info);
    const int channels = options.ColorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                         : options.ColorType == PNG_COLOR_TYPE_RGB     ? 3
                                                                       : 1;
    const int bytesPer = options.BitDepth / 8;
    // The whole picture is kept, because png_write_image wants pointers to all the rows at once:
    // interlacing goes over them several times.
    std::vector<std::vector<std::uint8_t>> rows(static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) {
        auto& row = rows[static_cast<std::size_t>(y)];
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t p = at(x, y);
            // PNG stores alpha last, so the bytes are put in the order R, G, B, A. RGB then takes
            // the first three, RGBA all four, and grey starts at v + 1, the green byte.
            std::uint8_t v[4] = {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), std::uint8_t(p >> 24)};
            if (options.ColorType == PNG_COLOR_TYPE_PALETTE) {
                // The colour is found as long as the function gives the same answer for the same
                // x, y as in the first pass; a pixel function must not change between calls.
                row.push_back(static_cast<std::uint8_t>(
                    std::find(paletteColours.begin(), paletteColours.end(), p & 0xFFFFFF) - paletteColours.begin()));
                continue;
            }
            const std::uint8_t* channelsOf = options.ColorType == PNG_COLOR_TYPE_GRAY ? v + 1 : v;
            for (int c = 0; c < channels; ++c)
                for (int k = 0; k < bytesPer; ++k) row.push_back(channelsOf[c]);  // 16 bits: the byte twice
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The byte offset of a JPEG's SOF marker (FFC0 or FFC2).
inline std::size_t SofOffset(const std::vector<std::uint8_t>& jpeg) {
    // Starts behind the two bytes of the SOI marker, so 0 can't be a real position and means that
    // nothing was found. The bound keeps i + 8, the last byte WithJpegSize writes, inside the
    // data.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) return i;
    return 0;
}

// A JPEG whose frame header claims another size (the data stays as it was).
inline std::vector<std::uint8_t> WithJpegSize(std::vector<std::uint8_t> jpeg, std::uint16_t width, std::uint16_t height) {
    const std::size_t sof = SofOffset(jpeg);
    // After the marker come two length bytes and one for the precision, then the height before the
    // width, high byte first. A width of 20000 is 0x4E20 and is stored as 4E 20. The input must
    // have an SOF marker, as the result of the search is used as it is.
    jpeg[sof + 5] = std::uint8_t(height >> 8), jpeg[sof + 6] = std::uint8_t(height);
    jpeg[sof + 7] = std::uint8_t(width >> 8), jpeg[sof + 8] = std::uint8_t(width);
    return jpeg;
}

// A PNG whose IHDR claims another size, with the chunk's CRC made right again.
inline std::vector<std::uint8_t> WithPngSize(std::vector<std::uint8_t> png, std::uint32_t width, std::uint32_t height) {
    auto put = [&](std::size_t at, std::uint32_t v) {
        png[at] = std::uint8_t(v >> 24), png[at + 1] = std::uint8_t(v >> 16), png[at + 2] = std::uint8_t(v >> 8),
        png[at + 3] = std::uint8_t(v);
    };
    // The width follows the 8-byte signature, the chunk length and the chunk type: 8 + 4 + 4 = 16.
    put(16, width);
    put(20, height);
    // The checksum covers the type and the 13 data bytes, 17 bytes from offset 12, so it is
    // computed after both sizes are in place. With the old checksum a reader would stop there and
    // never come to judge the size.
    put(29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
    return png;
}

// Creates missing parent folders, so tests can name nested paths directly, and replaces a file
// that exists. Binary mode keeps Windows from turning 0x0A bytes into line ends of two bytes.
inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A new empty folder under the system's temporary folder, removed with its contents.
class TTempFolder {
public:
    TTempFolder() {
        static int counter = 0;
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / ("vantorel-pictures-" + std::to_string(std::random_device{}()) + "-" + std::to_string(++counter));
            // create_directory returns false when the folder already exists, and then another name
            // is tried; a folder left by someone else is never taken over. Other errors throw.
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~TTempFolder() {
        // The error_code form doesn't throw, which matters in a destructor: a folder that can't be
        // removed must not end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, while the other object still uses it.
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string String() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace vantorel::fixtures
