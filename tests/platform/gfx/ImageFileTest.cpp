/*
 * Checks that an image's header is weighed against the file's real length and the size limit, so a
 * few bytes cannot claim a huge picture. Helpers write small valid images and then overwrite their
 * size or length fields. Each resulting file goes through both GfxGetImageInfo, by name, and
 * ImageDecode, from memory, and the two must agree on success and on size.
 */
#include "platform/gfx/ImageFile.h"

#include "TestSupport.h"
#include "makedata/Image.h"
#include "platform/gfx/Dds.h"
#include "platform/gfx/Device.h"

#include <algorithm>

namespace {

using Bytes = std::vector<uint8_t>;

void Put16Le(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// A run-length TGA header declaring width x height, and one run of 128 grey pixels.
Bytes TinyTga(uint32_t width, uint32_t height) {
    Bytes b(18, 0);
    b[2] = 10;  // run-length true colour
    Put16Le(b, 12, width);
    Put16Le(b, 14, height);
    b[16] = 24;
    // The first byte marks a run of (0xFF & 0x7F) + 1 = 128 pixels, and the next three are the
    // pixel. That is exactly enough for the 16 x 8 case and far too little for 16384 x 16384.
    for (uint8_t v : {0xFF, 0x80, 0x80, 0x80, 0x00}) b.push_back(v);
    return b;
}

// A written image with the size in its header changed.
Bytes Resized(const std::string& dir, const char* name, uint32_t width, uint32_t height) {
    Image small(8, 8, {90, 90, 90, 255});
    const bool png = std::string(name).find(".png") != std::string::npos;
    if (!(png ? WritePng(dir, name, small) : WriteJpg(dir, name, small))) return {};
    Bytes b = ReadBytes(dir + "/" + name);
    auto be16 = [&](size_t at, uint32_t v) {
        b[at] = uint8_t(v >> 8);
        b[at + 1] = uint8_t(v);
    };
    if (png) {
        // A PNG stores its width as four big-endian bytes at offset 16, after the 8-byte signature
        // and the header chunk's length and type; the height follows at 20.
        for (int i = 0; i < 4; ++i) b[16 + i] = uint8_t(width >> (24 - 8 * i));
        for (int i = 0; i < 4; ++i) b[20 + i] = uint8_t(height >> (24 - 8 * i));
        return b;
    }
    // Starts past the two-byte start marker. The bound keeps i + 8, the last byte overwritten,
    // inside the file.
    for (size_t i = 2; i + 8 < b.size(); ++i) {
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {  // the frame header
            be16(i + 5, height);
            be16(i + 7, width);
            return b;
        }
    }
    return {};
}

// A written PNG whose chunk after the header states a length of about a gigabyte.
Bytes WithHugeChunk(Bytes png) {
    // The signature and the header chunk take 8 + 25 = 33 bytes, and the next chunk's length and
    // type take 8 more, up to 41.
    if (png.size() < 41) return {};
    const uint8_t huge[4] = {0x44, 0xAE, 0x42, 0x60};
    std::copy(huge, huge + 4, png.begin() + 33);
    return png;
}

}  // namespace

class ImageFiles : public TempDirTest {};

TEST_F(ImageFiles, HeadersAreJudgedBeforeAnyPixelIsDecoded) {
    // A single colour compresses extremely well, so these files are tiny for their size and must
    // still not be refused as too large.
    Image solid(1024, 1024, {200, 40, 10, 255});
    ASSERT_TRUE(WriteJpg(dir, "solid.jpg", solid) && WritePng(dir, "solid.png", solid));
    struct Case {
        const char* name;
        Bytes file;
        const char* error;  // null: decodes
    } cases[] = {
        {"empty", {}, "empty file"},
        {"tiny TGA of 16384 x 16384", TinyTga(16384, 16384), "image larger than its file can hold"},
        {"small JPEG of 16384 x 16384", Resized(dir, "a.jpg", 16384, 16384),
         "image larger than its file can hold"},
        {"small PNG of 16384 x 16384", Resized(dir, "a.png", 16384, 16384),
         "image larger than its file can hold"},
        {"PNG wider than any texture", Resized(dir, "b.png", 20000, 1), "image size out of range"},
        {"PNG chunk longer than its file", WithHugeChunk(ReadBytes("solid.png")),
         "damaged PNG chunk"},
        {"TGA within its bytes", TinyTga(16, 8), nullptr},
        {"solid JPEG", ReadBytes("solid.jpg"), nullptr},
        {"solid PNG", ReadBytes("solid.png"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The helpers return no bytes when they fail; this stops such a failure from passing as a
        // test input.
        ASSERT_TRUE(c.file.size() > 0 || std::string(c.name) == "empty");
        // Every format is written under the same .jpg name, so it has to be recognised by its
        // content.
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

TEST_F(ImageFiles, ASideBeyondTheDeviceIsRefused) {
    ASSERT_TRUE(WritePng(dir, "wide.png", Image(300, 2, {1, 2, 3, 255})));
    Bytes png = ReadBytes("wide.png");
    DecodedImage decoded;
    std::string error;
    // The limit is inclusive: a width of 300 fails against 256 and passes against 300.
    EXPECT_FALSE(ImageDecode(png.data(), png.size(), 256, decoded, error));
    EXPECT_EQ(error, "image size out of range");
    ASSERT_TRUE(ImageDecode(png.data(), png.size(), 300, decoded, error)) << error;
    const uint8_t* px = decoded.Surface(0);
    EXPECT_EQ(px[0], 1);
    EXPECT_EQ(px[1], 2);
    EXPECT_EQ(px[2], 3);
    EXPECT_EQ(px[3], 255);
}
