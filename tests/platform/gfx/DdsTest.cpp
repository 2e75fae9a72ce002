/*
 * Checks the DDS reader with files made in memory, some by the project's own encoder and some by
 * hand for the bit-mask formats. Decoding gives RGBA bytes, with one surface for each mip level,
 * and for a cube map all levels of a face come before the next face. Damaged headers are made by
 * patching a good file at fixed offsets, and the reader must refuse them with a reason.
 */
#include "platform/gfx/Dds.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A surface of one colour makes the expected result the same for every texel, whatever the block
// layout.
std::vector<uint8_t> Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> v(size_t(w) * h * 4);
    for (size_t i = 0; i < v.size(); i += 4) v[i] = r, v[i + 1] = g, v[i + 2] = b, v[i + 3] = a;
    return v;
}

void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}

// A header for an uncompressed bit-mask format, followed by `data`.
std::vector<uint8_t> MaskFile(int w, int h, uint32_t pfFlags, uint32_t bits, uint32_t r, uint32_t g,
                              uint32_t b, uint32_t a, const std::vector<uint8_t>& data) {
    // The pixel data starts at byte 128, after a 4-byte magic number and a 124-byte header. Fields
    // that are not set below stay zero.
    std::vector<uint8_t> v(128, 0);
    Put32(v, 0, 0x20534444);
    Put32(v, 4, 124);
    Put32(v, 8, 0x100F);
    // The height comes before the width in the header, which matters for the offsets patched later
    // on.
    Put32(v, 12, uint32_t(h));
    Put32(v, 16, uint32_t(w));
    Put32(v, 28, 1);
    Put32(v, 76, 32);
    Put32(v, 80, pfFlags);
    Put32(v, 88, bits);
    Put32(v, 92, r);
    Put32(v, 96, g);
    Put32(v, 100, b);
    Put32(v, 104, a);
    v.insert(v.end(), data.begin(), data.end());
    return v;
}

}  // namespace

// DXT3 stores alpha in 4 bits, so 0x80 becomes step 8 of 15 and decodes as 8 * 17 = 0x88. DXT5
// keeps 8-bit end points and returns 0x80 as it was. The colours use only 0 and 255, which survive
// the 5:6:5 rounding.
TEST(Dds, CompressedFormatsDecode) {
    struct Case {
        int dxt;
        uint8_t alpha;
        uint8_t expectedAlpha;
    } cases[] = {{1, 255, 255}, {3, 0x80, 0x88}, {5, 0x80, 0x80}};
    for (const Case& c : cases) {
        // The levels halve from 8 x 4 down to 1 x 1. The last three are smaller than a 4 x 4 block
        // in at least one direction, so the decoder has to cut the block to the level's real size.
        std::vector<std::vector<uint8_t>> levels = {
            Solid(8, 4, 255, 0, 0, c.alpha), Solid(4, 2, 0, 0, 255, c.alpha),
            Solid(2, 1, 0, 255, 0, c.alpha), Solid(1, 1, 255, 255, 255, c.alpha)};
        std::vector<uint8_t> file = DdsEncodeDxt(levels, 8, 4, c.dxt);
        DdsImage img;
        std::string error;
        ASSERT_TRUE(DdsDecode(file.data(), file.size(), img, error)) << c.dxt << error;
        EXPECT_EQ(img.width, 8);
        EXPECT_EQ(img.height, 4);
        EXPECT_EQ(img.levels, 4);
        EXPECT_FALSE(img.cube);
        ASSERT_EQ(img.surfaces.size(), 4u);
        const uint8_t expect[4][3] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 255, 255}};
        for (int l = 0; l < 4; ++l) {
            const auto& s = img.surfaces[l];
            // Each side stops at 1 when it is halved: level 3 is 8 >> 3 = 1 wide, while 4 >> 3
            // would give a height of 0.
            EXPECT_EQ(s.size(), size_t(std::max(1, 8 >> l)) * std::max(1, 4 >> l) * 4);
            for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(s[ch], expect[l][ch]) << c.dxt << " " << l;
            EXPECT_EQ(s[3], c.expectedAlpha) << c.dxt;
            EXPECT_EQ(s[s.size() - 4], s[0]);
        }
    }
}

// Each mask picks its bits from a little-endian pixel, and the field is widened to 8 bits. For
// A4R4G4B4 the bytes 0F 7F read as 0x7F0F, so alpha 7 becomes 0x77, red and blue 255 and green 0.
// A format without an alpha mask decodes as opaque, luminance is copied to all three colours, and
// an alpha-only format gives black.
TEST(Dds, UncompressedFormatsDecode) {
    struct Case {
        const char* name;
        uint32_t flags, bits, r, g, b, a;
        std::vector<uint8_t> pixel;
        uint8_t expected[4];
    } cases[] = {
        {"A8R8G8B8",
         0x41,
         32,
         0xFF0000,
         0xFF00,
         0xFF,
         0xFF000000u,
         {0x30, 0x20, 0x10, 0x40},
         {0x10, 0x20, 0x30, 0x40}},
        {"X8R8G8B8",
         0x40,
         32,
         0xFF0000,
         0xFF00,
         0xFF,
         0,
         {0x30, 0x20, 0x10, 0x00},
         {0x10, 0x20, 0x30, 0xFF}},
        {"R8G8B8", 0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0, {0x03, 0x02, 0x01}, {1, 2, 3, 255}},
        {"R5G6B5", 0x40, 16, 0xF800, 0x07E0, 0x001F, 0, {0x1F, 0xF8}, {255, 0, 255, 255}},
        {"A1R5G5B5", 0x41, 16, 0x7C00, 0x03E0, 0x001F, 0x8000, {0xE0, 0x83}, {0, 255, 0, 255}},
        {"A4R4G4B4", 0x41, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, {0x0F, 0x7F}, {255, 0, 255, 0x77}},
        {"L8", 0x20000, 8, 0xFF, 0, 0, 0, {0x90}, {0x90, 0x90, 0x90, 255}},
        {"A8L8", 0x20001, 16, 0xFF, 0, 0, 0xFF00, {0x90, 0x40}, {0x90, 0x90, 0x90, 0x40}},
        {"A8", 0x2, 8, 0, 0, 0, 0xFF, {0x66}, {0, 0, 0, 0x66}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data;
        // Rows follow each other without padding, even in the 24-bit format, where two pixels take
        // 6 bytes.
        for (int i = 0; i < 4; ++i) data.insert(data.end(), c.pixel.begin(), c.pixel.end());
        std::vector<uint8_t> file = MaskFile(2, 2, c.flags, c.bits, c.r, c.g, c.b, c.a, data);
        DdsImage img;
        std::string error;
        ASSERT_TRUE(DdsDecode(file.data(), file.size(), img, error)) << c.name << error;
        ASSERT_EQ(img.surfaces.size(), 1u);
        // Offset 12 is the last of the four pixels, so a wrong pixel size or row length would be
        // noticed as well.
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(img.surfaces[0][12 + ch], c.expected[ch]) << c.name << " channel " << ch;
    }
}

TEST(Dds, CubeMapWithMipsRoundTrips) {
    DdsImage cube;
    cube.width = cube.height = 4;
    cube.levels = 3;
    cube.cube = true;
    // Red encodes the face and green the level, so no two of the 18 surfaces are alike and a
    // swapped order cannot pass.
    for (int f = 0; f < 6; ++f)
        for (int l = 0; l < 3; ++l)
            cube.surfaces.push_back(
                Solid(4 >> l, 4 >> l, uint8_t(f * 40), uint8_t(l * 100), 7, 200));
    std::vector<uint8_t> file = DdsEncodeArgb(cube);
    DdsImage back;
    std::string error;
    ASSERT_TRUE(DdsDecode(file.data(), file.size(), back, error)) << error;
    EXPECT_TRUE(back.cube);
    EXPECT_EQ(back.levels, 3);
    EXPECT_EQ(back.surfaces, cube.surfaces);
    int w, h, levels;
    bool isCube;
    // The size, the level count and the cube flag can be had without decoding any surface.
    ASSERT_TRUE(DdsReadInfo(file.data(), file.size(), w, h, levels, isCube, error));
    EXPECT_EQ(w, 4);
    EXPECT_TRUE(isCube);
}

TEST(Dds, MalformedFilesAreRefused) {
    std::vector<std::vector<uint8_t>> one = {Solid(8, 8, 1, 2, 3, 255)};
    // An 8 x 8 picture in DXT5 is four blocks of 16 bytes, so the file is 192 bytes long and has
    // no spare byte at the end.
    std::vector<uint8_t> good = DdsEncodeDxt(one, 8, 8, 5);
    DdsImage img;
    std::string error;
    ASSERT_TRUE(DdsDecode(good.data(), good.size(), img, error));

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated data", {good.begin(), good.end() - 1}});
    cases.push_back({"header only", {good.begin(), good.begin() + 128}});
    cases.push_back({"short header", {good.begin(), good.begin() + 60}});
    cases.push_back({"empty", {}});
    // Each call patches a fresh copy, so a case carries a single fault and the good file stays as
    // it is.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> f = good;
        Put32(f, at, value);
        return f;
    };
    // The larger sizes ask for more blocks than the file holds, so the size must be checked
    // against the data before anything is read.
    cases.push_back({"width lies", patched(16, 4096)});
    cases.push_back({"height lies", patched(12, 9000)});
    cases.push_back({"width too large", patched(16, 0x7FFFFFFF)});
    cases.push_back({"zero width", patched(16, 0)});
    // Four levels are possible for 8 x 8, but the file holds data for the first alone.
    cases.push_back({"mip count lies", [&] {
                         std::vector<uint8_t> f = patched(28, 4);
                         return f;
                     }()});
    cases.push_back({"bad header size", patched(4, 100)});
    cases.push_back({"bad magic", patched(0, 0x12345678)});
    cases.push_back({"unknown compression", patched(84, 0x31545846)});
    cases.push_back({"cube with one face", patched(112, 0x200 | 0x400)});
    for (const Case& c : cases) {
        DdsImage out;
        std::string why;
        EXPECT_FALSE(DdsDecode(c.file.data(), c.file.size(), out, why)) << c.what;
        // A refusal has to come with an explanation for the caller to show.
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // A mip count beyond the full chain is taken as the full chain.
    std::vector<std::vector<uint8_t>> chain = {Solid(2, 2, 9, 9, 9, 255),
                                               Solid(1, 1, 9, 9, 9, 255)};
    std::vector<uint8_t> f = DdsEncodeDxt(chain, 2, 2, 1);
    // A 2 x 2 picture can have just two levels, so 40 is lowered to 2 and the file is accepted.
    // This differs from the case above, where the claimed count was possible and the data was
    // missing.
    Put32(f, 28, 40);
    ASSERT_TRUE(DdsDecode(f.data(), f.size(), img, error));
    EXPECT_EQ(img.levels, 2);
}
