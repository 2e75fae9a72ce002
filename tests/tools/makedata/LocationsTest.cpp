/*
 * Generates the location art with WriteLocations before each test, then reads it back in two ways:
 * through the graphics device, for the texture's kind and size, and as raw or decoded bytes, for
 * what the picture holds. A table of file names drives the per-location checks. The other two
 * tests look at files that need rules of their own, a pair of similarly named cube maps and the
 * frame drawn over the loading screen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/GfxFixture.h"
#include "platform/fs/Path.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/ImageFile.h"

namespace {

// Each location's loading picture, shadow texture, lighting and specular cube maps, as the
// loader names them, with the sizes they are made at.
struct LocationFiles {
    const char* location;
    const char* picture;
    const char* shadow;
    const char* lighting;
    const char* specular;
    // Edge of one specular cube face in pixels. Rows that share a specular file must give the same
    // number, as the three using default_specularCM.dds do with 32.
    int specularSize;
};
const LocationFiles kLocations[] = {
    {"fabryka", "textures\\loading\\fabryka.jpg", "textures\\shadows\\factory.jpg",
     "textures\\cubemaps\\factory_lighting.dds", "textures\\cubemaps\\factory_specular.dds", 64},
    {"basen", "textures\\loading\\basen.jpg", "textures\\shadows\\basen.jpg",
     "textures\\cubemaps\\factory_lighting.dds", "textures\\cubemaps\\factory_specular.dds", 64},
    {"zlomowisko", "textures\\loading\\zlomowisko.jpg", "textures\\shadows\\zlomowisko.jpg",
     "textures\\cubemaps\\zlomowisko_lighting.dds", "textures\\cubemaps\\zlomowisko_specular.dds",
     64},
    {"budowa", "textures\\loading\\budowa.jpg", "textures\\shadows\\budowa.jpg",
     "textures\\cubemaps\\budowa_lighting.dds", "textures\\cubemaps\\budowa_specular.dds", 64},
    {"parking", "textures\\loading\\parking.jpg", "textures\\shadows\\parking.jpg",
     "textures\\cubemaps\\parking_Lighting.dds", "textures\\engine\\default_specularCM.dds", 32},
    {"blokowisko", "textures\\loading\\blokowisko.jpg", "textures\\shadows\\blokowisko.jpg",
     "textures\\cubemaps\\blokowisko_Lighting.dds", "textures\\engine\\default_specularCM.dds", 32},
    {"klatka", "textures\\loading\\klatka.jpg", "textures\\shadows\\klatka.jpg",
     "textures\\cubemaps\\fabryka_lighting.dds", "textures\\engine\\klatka_specularCM.dds", 64},
    {"test", "textures\\loading\\test.png", "textures\\shadows\\test.jpg",
     "textures\\cubemaps\\fabryka_lighting.dds", "textures\\engine\\default_specularCM.dds", 32},
};

// The decode runs only if the read succeeded. The error text is dropped, so a caller learns of
// either failure only as false.
bool Decode(const char* path, DecodedImage& out) {
    std::vector<uint8_t> bytes;
    std::string error;
    return FsReadFile(path, bytes, FileKind::Image) && ImageDecode(bytes.data(), bytes.size(), 4096, out, error);
}

// Spread of the brightness over the picture: a flat fill has none.
float LumaSpread(const DecodedImage& img) {
    // This is the standard deviation of the brightness, worked out in one pass from the sum and
    // the sum of squares. The weights add up to 1, so l stays within 0 to 255. A picture half
    // black and half white has mean 127.5 and gives 127.5.
    const uint8_t* p = img.Surface(0);
    const size_t n = size_t(img.info.width) * img.info.height;
    double sum = 0, sq = 0;
    for (size_t i = 0; i < n; ++i) {
        double l = 0.3 * p[i * 4] + 0.59 * p[i * 4 + 1] + 0.11 * p[i * 4 + 2];
        sum += l;
        sq += l * l;
    }
    double mean = sum / n;
    // Rounding can leave a flat picture's variance slightly below zero, and the square root of
    // that would be NaN.
    return float(std::sqrt(std::max(0.0, sq / n - mean * mean)));
}

class LocationData : public GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        // A fatal failure here makes the test framework skip the test body, so no test runs on
        // files that were not written.
        ASSERT_TRUE(WriteLocations(dir));
    }

    // The caller owns the result and must check it for null: a fatal assertion cannot be used in a
    // function that returns a value, so a failed load is recorded and execution goes on.
    GfxTexture* Texture(const char* path) {
        GfxTexture* t = nullptr;
        EXPECT_EQ(GfxCreateTextureFromFile(g_pDevice, path, 0, 0, 0, Pool::Managed, &t), kOk)
            << path;
        return t;
    }
    GfxTexture* Cube(const char* path) {
        GfxTexture* t = nullptr;
        EXPECT_EQ(GfxCreateCubeTextureFromFile(g_pDevice, path, &t), kOk) << path;
        return t;
    }
};

TEST_F(LocationData, EveryLocationsFilesLoadAsTheLoaderWantsThem) {
    for (const LocationFiles& row : kLocations) {
        SCOPED_TRACE(row.location);
        std::unique_ptr<GfxTexture> picture(Texture(row.picture));
        ASSERT_TRUE(picture);
        EXPECT_FALSE(picture->IsCube());
        EXPECT_EQ(picture->Width(), 1024);
        EXPECT_EQ(picture->Height(), 768);
        DecodedImage pixels;
        // The size checks would pass on a blank picture, so the file is decoded again to look at
        // its pixels.
        ASSERT_TRUE(Decode(row.picture, pixels));
        EXPECT_GT(LumaSpread(pixels), 20.0f) << "a picture, not a flat fill";

        std::unique_ptr<GfxTexture> shadow(Texture(row.shadow));
        ASSERT_TRUE(shadow);
        EXPECT_EQ(shadow->Width(), 256);
        EXPECT_EQ(shadow->Height(), 256);

        std::unique_ptr<GfxTexture> lighting(Cube(row.lighting)), specular(Cube(row.specular));
        ASSERT_TRUE(lighting && specular);
        EXPECT_TRUE(lighting->IsCube());
        EXPECT_EQ(lighting->Width(), 32);
        EXPECT_TRUE(specular->IsCube());
        EXPECT_EQ(specular->Width(), row.specularSize);
    }
}

TEST_F(LocationData, TheTwoFactoryLightingMapsAreDifferentFiles) {
    std::vector<uint8_t> factory, fabryka;
    ASSERT_TRUE(FsReadFile("textures\\cubemaps\\factory_lighting.dds", factory, FileKind::Image));
    ASSERT_TRUE(FsReadFile("textures\\cubemaps\\fabryka_lighting.dds", fabryka, FileKind::Image));
    // Different paths show that the two names do not resolve to one file; the byte comparison
    // below shows that one is not a copy of the other.
    EXPECT_NE(ResolvePath("textures\\cubemaps\\factory_lighting.dds"),
              ResolvePath("textures\\cubemaps\\fabryka_lighting.dds"));
    EXPECT_NE(factory, fabryka);
}

// The frame lies over the picture and both portraits: open where they and the loading text
// show, solid only at its border.
TEST_F(LocationData, TheFrameIsOpenWhereTheLoadingScreenShows) {
    std::unique_ptr<GfxTexture> frame(Texture("textures\\loading\\frame.png"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Width(), 1024);
    EXPECT_EQ(frame->Height(), 768);
    DecodedImage img;
    ASSERT_TRUE(Decode("textures\\loading\\frame.png", img));
    // Four bytes a pixel with alpha last, in rows of the 1024 pixels expected above: (2, 400)
    // reads byte (400 * 1024 + 2) * 4 + 3 = 1638411.
    auto alpha = [&](int x, int y) { return img.Surface(0)[(size_t(y) * 1024 + x) * 4 + 3]; };
    int covered = 0;
    // Counting over the 300 by 80 area gives one failure with the number of covered pixels, not
    // one for each pixel.
    for (int y = 244; y < 324; ++y)
        for (int x = 400; x < 700; ++x) covered += alpha(x, y) != 0;
    EXPECT_EQ(covered, 0) << "the loading text's area";
    struct Spot {
        const char* what;
        int x, y;
    } open[] = {{"player 1's portrait", 216, 300},
                {"player 2's portrait", 810, 300},
                {"the picture's middle", 512, 600},
                {"the picture's top", 512, 120}};
    for (const Spot& s : open) EXPECT_EQ(alpha(s.x, s.y), 0) << s.what;
    // These points lie within five pixels of an edge: row 763 is four above the last, 767.
    for (const Spot& s : {Spot{"top", 512, 4}, Spot{"bottom", 300, 763}, Spot{"left", 2, 400}})
        EXPECT_EQ(alpha(s.x, s.y), 255) << s.what;
}

}  // namespace
