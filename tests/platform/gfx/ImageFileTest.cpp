/*
 * Exercises image reading in two ways: GfxGetImageInfo on a file, and ImageDecode on the same
 * bytes in memory. Helpers build tiny pictures in foreign formats or patch header bytes of
 * pictures written by WritePng and WriteJpg, so a header can claim what its data cannot back. Most
 * tests then run a table of such inputs and check the result, the error text and that a refused
 * image leaves no surfaces behind. The pictures are written into the fixture's directory first,
 * since the helpers patch or cut real encoder output.
 */
#include "platform/gfx/ImageFile.h"

#include "TestSupport.h"
#include "makedata/Image.h"
#include "platform/gfx/Dds.h"
#include "platform/gfx/Device.h"

#include <algorithm>
#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;

// Overwrites two bytes in place, low byte first, and does not grow the vector, so at + 1 must
// already be inside it. The value 2 at offset 12 becomes the bytes 2, 0.
void Put16Le(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

Bytes Text(const char* text) {
    return Bytes(text, text + std::strlen(text));
}
// Takes head by value, so the caller's vector stays as it was while the copy grows.
Bytes Joined(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Small whole pictures in formats the game's files do not use.
Bytes Tga2x2() {
    // The 18 byte header starts out zeroed and only the fields that matter are set. At 24 bits a
    // pixel, 2 x 2 pixels need the 12 bytes joined on.
    Bytes b(18, 0);
    b[2] = 2;  // true colour
    Put16Le(b, 12, 2);
    Put16Le(b, 14, 2);
    b[16] = 24;
    return Joined(b, Bytes(12, 0x80));
}
Bytes Bmp2x2() {
    Bytes b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0,
               0, 0, 1, 0, 24, 0};
    // Zero fills the rest of the 54 byte header; with the 16 bytes of rows the file is 70 bytes
    // long, the size given after the two letters.
    b.resize(54, 0);
    return Joined(b, Bytes(16, 0x80));  // two rows of 6 bytes padded to 8
}
Bytes Gif1x1() {
    return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 255, 255, 255, 0,    0,
            0,   ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 'D', 1,   0,   ';'};
}
Bytes Psd2x2() {
    Bytes b = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 2, 0, 8,
               0, 3};
    b.resize(b.size() + 12 + 2, 0);  // no colour table, resources or layers; raw channels
    return Joined(b, Bytes(12, 0x80));
}
Bytes Hdr1x1() {
    return Joined(Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n"), {128, 64, 32, 129});
}
Bytes Pnm2x2() {
    return Joined(Text("P6\n2 2\n255\n"), Bytes(12, 0x80));
}

// A written image with the size in its header changed.
Bytes Resized(const std::string& dir, const char* name, uint32_t width, uint32_t height) {
    // The picture is really only 8 x 8, so its data stays tiny whatever size the header claims
    // afterwards. On failure the result is empty, which the caller's size check reports.
    Image small(8, 8, {90, 90, 90, 255});
    const bool png = std::string(name).find(".png") != std::string::npos;
    if (!(png ? WritePng(dir, name, small) : WriteJpg(dir, name, small))) return {};
    Bytes b = ReadBytes(dir + "/" + name);
    auto be16 = [&](size_t at, uint32_t v) {
        b[at] = uint8_t(v >> 8);
        b[at + 1] = uint8_t(v);
    };
    // A PNG opens with 8 signature bytes, then the header chunk's 4 byte length and 4 byte type,
    // so width is at 16 and height at 20, both high byte first. 16384 becomes 0, 0, 0x40, 0.
    if (png) {
        for (int i = 0; i < 4; ++i) b[16 + i] = uint8_t(width >> (24 - 8 * i));
        for (int i = 0; i < 4; ++i) b[20 + i] = uint8_t(height >> (24 - 8 * i));
        // The header chunk's check sum over its type and fields, as a writer would give it.
        uint32_t crc = 0xFFFFFFFFu;
        // Covers 17 bytes: the type at 12 to 15 and the 13 bytes of fields up to 28. The sum
        // itself sits at 29. With a stale sum a reader could refuse the file for that and never
        // judge the size.
        for (size_t i = 12; i < 29; ++i) {
            crc ^= b[i];
            // The subtraction turns the low bit into a mask: 1 gives all ones and applies the
            // polynomial, 0 gives zero and leaves just the shift.
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        crc ^= 0xFFFFFFFFu;
        for (int i = 0; i < 4; ++i) b[29 + i] = uint8_t(crc >> (24 - 8 * i));
        return b;
    }
    // Begins after the two byte start marker. The bound keeps i + 8, the last byte written below,
    // inside the file.
    for (size_t i = 2; i + 8 < b.size(); ++i) {
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {  // the frame header
            // After the marker come a two byte length and one byte of precision, so height starts
            // 5 bytes in and width 7, height first.
            be16(i + 5, height);
            be16(i + 7, width);
            return b;
        }
    }
    return {};
}

// A written PNG whose chunk after the header states a length of about a gigabyte.
Bytes WithHugeChunk(Bytes png) {
    // The signature and the whole header chunk take 8 + 25 = 33 bytes, so the next chunk's length
    // is at 33. 41 bytes are needed to hold that chunk's length and type.
    if (png.size() < 41) return {};
    const uint8_t huge[4] = {0x44, 0xAE, 0x42, 0x60};
    std::copy(huge, huge + 4, png.begin() + 33);
    return png;
}

}  // namespace

class ImageFiles : public TempDirTest {};

TEST_F(ImageFiles, HeadersAreJudgedBeforeAnyPixelIsDecoded) {
    Image solid(1024, 1024, {200, 40, 10, 255});
    // The pictures are written through dir and read back below by bare name, so both must reach
    // the same directory.
    ASSERT_TRUE(WriteJpg(dir, "solid.jpg", solid) && WritePng(dir, "solid.png", solid));
    struct Case {
        const char* name;
        Bytes file;
        const char* error;  // null: decodes
    } cases[] = {
        {"empty", {}, "empty file"},
        {"small JPEG of 16384 x 16384", Resized(dir, "a.jpg", 16384, 16384),
         "image larger than its file can hold"},
        {"small PNG of 16384 x 16384", Resized(dir, "a.png", 16384, 16384),
         "image larger than its file can hold"},
        {"PNG wider than any texture", Resized(dir, "b.png", 20000, 1), "image size out of range"},
        {"PNG chunk longer than its file", WithHugeChunk(ReadBytes("solid.png")),
         "damaged PNG chunk"},
        {"solid JPEG", ReadBytes("solid.jpg"), nullptr},
        {"solid PNG", ReadBytes("solid.png"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty vector from a helper means it failed. Only the case named empty may have no
        // bytes; this stops a broken helper from passing as a refused image.
        ASSERT_TRUE(c.file.size() > 0 || std::string(c.name) == "empty");
        // One name serves JPEG and PNG bytes alike, so the content has to decide the format.
        ASSERT_TRUE(WriteBytes("image.jpg", c.file));
        ImageInfo info;
        EXPECT_EQ(GfxGetImageInfo("image.jpg", info), c.error ? kFail : kOk);
        DecodedImage decoded;
        std::string error;
        const bool ok = ImageDecode(c.file.data(), c.file.size(), kDdsMaxSize, decoded, error);
        if (c.error) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(decoded.SurfaceCount(), 0u);
        } else {
            ASSERT_TRUE(ok) << error;
            ASSERT_EQ(decoded.SurfaceCount(), 1u);
            EXPECT_EQ(decoded.info.width, info.width);
            EXPECT_EQ(decoded.info.height, info.height);
            EXPECT_NE(decoded.Surface(0), nullptr);
        }
    }
}

// Only the game's own formats are read, judged by their content whatever the file's name.
TEST_F(ImageFiles, OtherFormatsAreRefused) {
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"TGA", Tga2x2()}, {"BMP", Bmp2x2()}, {"GIF", Gif1x1()},
        {"PSD", Psd2x2()}, {"HDR", Hdr1x1()}, {"PNM", Pnm2x2()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes("image.png", c.file));
        ImageInfo info;
        EXPECT_EQ(GfxGetImageInfo("image.png", info), kFail);
        DecodedImage decoded;
        std::string error;
        EXPECT_FALSE(ImageDecode(c.file.data(), c.file.size(), kDdsMaxSize, decoded, error));
        EXPECT_EQ(error, "not an image");
        EXPECT_EQ(decoded.SurfaceCount(), 0u);
    }
}

// Damage inside a picture the game does read fails the decode, not the program.
TEST_F(ImageFiles, DamagedPicturesFail) {
    Image noise(64, 64);
    // The products wrap at 256: pixel 37 has red 259, stored as 3. Neighbours differ, which keeps
    // the compressed data long enough to cut.
    for (int i = 0; i < 64 * 64; ++i)
        noise.pixels[size_t(i)] = {uint8_t(i * 7), uint8_t(i * 13), uint8_t(i), 255};
    ASSERT_TRUE(WriteJpg(dir, "n.jpg", noise) && WritePng(dir, "n.png", noise));
    const Bytes jpg = ReadBytes("n.jpg"), png = ReadBytes("n.png");
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"JPEG cut after its header", Bytes(jpg.begin(), jpg.begin() + jpg.size() / 4)},
        {"PNG cut inside its data", Bytes(png.begin(), png.begin() + png.size() / 2)},
        {"JPEG without its tables", Joined({0xFF, 0xD8, 0xFF, 0xD9}, {})},
        {"PNG signature alone", Bytes(png.begin(), png.begin() + 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage decoded;
        std::string error;
        EXPECT_FALSE(ImageDecode(c.file.data(), c.file.size(), kDdsMaxSize, decoded, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(decoded.SurfaceCount(), 0u);
    }
}

TEST_F(ImageFiles, ASideBeyondTheDeviceIsRefused) {
    ASSERT_TRUE(WritePng(dir, "wide.png", Image(300, 2, {1, 2, 3, 255})));
    Bytes png = ReadBytes("wide.png");
    DecodedImage decoded;
    std::string error;
    // The limit is inclusive: a side of 300 is refused at 256 and accepted at exactly 300. The
    // second call reuses the result and error of the failed one.
    EXPECT_FALSE(ImageDecode(png.data(), png.size(), 256, decoded, error));
    EXPECT_EQ(error, "image size out of range");
    ASSERT_TRUE(ImageDecode(png.data(), png.size(), 300, decoded, error)) << error;
    // PNG is lossless, so the bytes can be compared exactly, in the order red, green, blue, alpha.
    const uint8_t* px = decoded.Surface(0);
    EXPECT_EQ(px[0], 1);
    EXPECT_EQ(px[1], 2);
    EXPECT_EQ(px[2], 3);
    EXPECT_EQ(px[3], 255);
}
