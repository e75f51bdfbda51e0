// Checks the committed pictures, icon and button glyphs in assets/: the formats,
// sizes and codings that the slideshow, the preview and the setup dialog rely on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <csetjmp>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include "platform/Jpeg.h"

namespace {

std::vector<std::uint8_t> readAsset(const std::string& name) {
    std::ifstream f(std::string(VANTOREL_SOURCE_DIR) + "/assets/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

unsigned le16(const std::vector<std::uint8_t>& b, std::size_t at) { return unsigned(b.at(at)) | unsigned(b.at(at + 1)) << 8; }
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) { return le16(b, at) | std::uint32_t(le16(b, at + 2)) << 16; }

struct JpegHeader {
    bool ok = false;
    unsigned width = 0, height = 0;
    int components = 0;
    bool progressive = false, jfif = false, eightBit = false;
};

struct JumpingError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Reads the header with libjpeg; a broken stream gives ok == false instead of an exit.
JpegHeader readJpegHeader(const std::vector<std::uint8_t>& bytes) {
    JpegHeader h;
    jpeg_decompress_struct cinfo{};
    JumpingError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JumpingError*>(c->err)->jump, 1); };
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return JpegHeader{};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
        h = {true, cinfo.image_width, cinfo.image_height, cinfo.num_components, cinfo.progressive_mode != 0,
             cinfo.saw_JFIF_marker != 0, cinfo.data_precision == 8};
    }
    jpeg_destroy_decompress(&cinfo);
    return h;
}

struct PictureCase {
    const char* file;
    unsigned width, height;
    bool progressive;
};

const PictureCase kPictures[] = {
    {"slide01.jpg", 640, 480, false}, {"slide02.jpg", 450, 338, false}, {"slide03.jpg", 640, 480, false},
    {"slide04.jpg", 450, 338, false}, {"slide05.jpg", 640, 480, true},  {"slide06.jpg", 450, 338, false},
    {"slide07.jpg", 450, 338, false}, {"slide08.jpg", 450, 338, false}, {"slide09.jpg", 450, 338, false},
    {"slide10.jpg", 450, 338, false}, {"slide11.jpg", 450, 338, false}, {"slide12.jpg", 450, 338, false},
    {"splash.jpg", 517, 387, true},
};

TEST(AssetsTest, PicturesAreJfifOfTheirSizeAndCoding) {
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.file);
        const auto bytes = readAsset(c.file);
        ASSERT_FALSE(bytes.empty());
        const JpegHeader h = readJpegHeader(bytes);
        ASSERT_TRUE(h.ok);
        EXPECT_EQ(h.width, c.width);
        EXPECT_EQ(h.height, c.height);
        EXPECT_EQ(h.components, 3);
        EXPECT_TRUE(h.eightBit);
        EXPECT_TRUE(h.jfif);
        EXPECT_EQ(h.progressive, c.progressive);
    }
}

// The program's own reader takes each committed picture as libjpeg reads it
// and decodes it whole.
TEST(AssetsTest, ThePictureReaderDecodesEveryPictureAtItsSize) {
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.file);
        const auto bytes = readAsset(c.file);
        const vantorel::TJPEGImage jpeg(bytes);
        EXPECT_EQ(jpeg.Width(), static_cast<std::int32_t>(c.width));
        EXPECT_EQ(jpeg.Height(), static_cast<std::int32_t>(c.height));
        EXPECT_EQ(jpeg.Progressive(), c.progressive);
        const vantorel::TGraphicPixels pixels = jpeg.Pixels();
        ASSERT_NE(pixels.Pixels, nullptr);
        EXPECT_EQ(pixels.Width, jpeg.Width());
        EXPECT_EQ(pixels.Height, jpeg.Height());
    }
}

// The icon: two 32 x 32 images, 16 and 256 colours, each with an AND mask that
// is transparent in the corner and opaque in the middle.
TEST(AssetsTest, IconHoldsSixteenAndTwoHundredFiftySixColourImagesWithMasks) {
    const auto b = readAsset("mainicon.ico");
    ASSERT_GE(b.size(), 6u + 2 * 16u);
    EXPECT_EQ(le16(b, 0), 0u);
    EXPECT_EQ(le16(b, 2), 1u);
    ASSERT_EQ(le16(b, 4), 2u);
    const struct {
        unsigned bits, colourCount;
    } images[] = {{4, 16}, {8, 0}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(images[i].bits);
        const std::size_t entry = 6 + 16 * i;
        EXPECT_EQ(b.at(entry), 32u);
        EXPECT_EQ(b.at(entry + 1), 32u);
        EXPECT_EQ(b.at(entry + 2), images[i].colourCount);
        EXPECT_EQ(le16(b, entry + 6), images[i].bits);
        const std::uint32_t size = le32(b, entry + 8), at = le32(b, entry + 12);
        ASSERT_LE(std::size_t(at) + size, b.size());
        EXPECT_EQ(le32(b, at + 0), 40u);
        EXPECT_EQ(le32(b, at + 4), 32u);
        EXPECT_EQ(le32(b, at + 8), 64u);  // colour rows and mask rows
        EXPECT_EQ(le16(b, at + 14), images[i].bits);
        const std::size_t palette = 4u << images[i].bits, xorBytes = 32 * 32 * images[i].bits / 8, andBytes = 32 * 4;
        ASSERT_EQ(size, 40 + palette + xorBytes + andBytes);
        const std::size_t mask = at + 40 + palette + xorBytes;  // bottom-up rows of 4 bytes
        EXPECT_TRUE(b.at(mask) & 0x80) << "bottom-left corner transparent";
        EXPECT_FALSE(b.at(mask + 16 * 4 + 2) & 0x80) << "centre opaque";
    }
}

// The button glyphs: 24-bit, 32 x 16 (normal then disabled), bottom-left pixel the
// transparent colour; the normal state has a motif, the disabled one only greys.
TEST(AssetsTest, GlyphsAreTwoStateTwentyFourBitBitmaps) {
    for (const char* file : {"glyph_ok.bmp", "glyph_cancel.bmp", "glyph_test.bmp"}) {
        SCOPED_TRACE(file);
        const auto b = readAsset(file);
        ASSERT_EQ(b.size(), 54u + 32 * 16 * 3);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(le32(b, 10), 54u);
        EXPECT_EQ(le32(b, 18), 32u);
        EXPECT_EQ(le32(b, 22), 16u);
        EXPECT_EQ(le16(b, 28), 24u);
        EXPECT_EQ(le32(b, 30), 0u);
        auto pixel = [&](int x, int y) {  // y from the top; rows are stored bottom-up
            const std::size_t at = 54 + std::size_t(15 - y) * 96 + std::size_t(x) * 3;
            return std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 1]) << 8 | b[at];
        };
        const std::uint32_t clear = pixel(0, 15);
        int motif = 0, disabledMotif = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                motif += pixel(x, y) != clear;
                const std::uint32_t d = pixel(16 + x, y);
                if (d == clear) continue;
                ++disabledMotif;
                EXPECT_EQ(d >> 16, d & 255) << "disabled pixel not grey at " << x << "," << y;
                EXPECT_EQ((d >> 8) & 255, d & 255);
            }
        EXPECT_GT(motif, 20);
        EXPECT_GT(disabledMotif, motif);  // the embossed highlight adds pixels
    }
}

}  // namespace
