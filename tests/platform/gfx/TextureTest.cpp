/*
 * Checks textures by drawing them over the whole screen and reading pixels back. Shown makes an
 * unfiltered draw and returns the centre pixel, and Blended builds on the state Shown leaves
 * behind to compare whole frames with alpha and mip levels. The tests make textures from files or
 * by direct upload, covering requested sizes, stored mip levels, DXT data, bad files and deleted
 * textures. They all share the one global device, so a render state changed for a test has to be
 * put back where later draws depend on it.
 */
#include <gtest/gtest.h>

#include "engine/render/GfxFixture.h"
#include "makedata/Image.h"
#include "platform/gfx/Dds.h"
#include "platform/gfx/Device.h"

namespace {

// Tightly packed RGBA, four bytes a pixel. Everything starts at 255 and the loop writes three
// bytes of each four, so alpha stays opaque.
std::vector<uint8_t> Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> v(size_t(w) * h * 4, 255);
    for (size_t i = 0; i < v.size(); i += 4) v[i] = r, v[i + 1] = g, v[i + 2] = b;
    return v;
}

// The field order must match kFvfXyz | kFvfTex1: position first, then one pair of texture
// coordinates. Its size is passed as the stride of the draws.
struct TexVertex {
    float x, y, z, u, v;
};

// The colour a texture shows at the middle of the screen, drawn with point sampling.
uint32_t Shown(GfxTexture* t) {
    // With all three transforms at identity the corners are already in clip space and fill the
    // screen. Bottom corners have v = 1 and top ones v = 0, which puts the picture's first row at
    // the top.
    const TexVertex q[4] = {
        {-1, -1, 0.5f, 0, 1}, {-1, 1, 0.5f, 0, 0}, {1, -1, 0.5f, 1, 1}, {1, 1, 0.5f, 1, 0}};
    g_pDevice->Clear(1 | 2 | 4, 0, 1, 0);
    g_pDevice->SetTransform(TS::World, Mat4{});
    g_pDevice->SetTransform(TS::View, Mat4{});
    g_pDevice->SetTransform(TS::Projection, Mat4{});
    // With culling off, the winding of the strip's corners cannot make the quad vanish.
    g_pDevice->SetRenderState(RS::CullMode, uint32_t(Cull::None));
    g_pDevice->SetRenderState(RS::Lighting, 0);
    g_pDevice->SetSamplerState(0, SS::MinFilter, uint32_t(Filter::Point));
    g_pDevice->SetSamplerState(0, SS::MagFilter, uint32_t(Filter::Point));
    // No mip filter means the top level alone is sampled, so textures made with a single level
    // work here.
    g_pDevice->SetSamplerState(0, SS::MipFilter, uint32_t(Filter::None));
    g_pDevice->SetTexture(0, t);
    g_pDevice->SetFVF(kFvfXyz | kFvfTex1);
    g_pDevice->DrawPrimitiveUP(Primitive::TriangleStrip, 2, q, sizeof(TexVertex));
    // Unbinds the texture, as callers often delete it right after this returns.
    g_pDevice->SetTexture(0, nullptr);
    // The mask drops the top byte, leaving red, green and blue as 0xRRGGBB to compare with.
    return g_pDevice->ReadPixel(GfxFixture::kWidth / 2, GfxFixture::kHeight / 2) & 0xFFFFFF;
}

}  // namespace

using Textures = GfxFixture;

TEST_F(Textures, ImagesLoadAtTheAskedSize) {
    ASSERT_TRUE(WritePng(dir, "a.png", Image(64, 32, {10, 200, 30, 255})));
    ASSERT_TRUE(WriteJpg(dir, "b.jpg", Image(40, 40, {250, 250, 250, 255})));
    // A width and height of 0 ask for the picture's own size, so the first case expects 64 x 32.
    // The colours are the written ones in hex: 10, 200, 30 is 0x0AC81E.
    struct Case {
        const char* file;
        int w, h;
        uint32_t colour;
    } cases[] = {{"a.png", 0, 0, 0x0AC81E}, {"a.png", 16, 8, 0x0AC81E}, {"b.jpg", 5, 5, 0xFAFAFA}};
    for (const Case& c : cases) {
        GfxTexture* t = nullptr;
        ASSERT_EQ(GfxCreateTextureFromFile(g_pDevice, c.file, c.w, c.h, 0, Pool::Managed, &t), kOk);
        ImageInfo info;
        ASSERT_EQ(GfxGetImageInfo(c.file, info), kOk);
        EXPECT_EQ(t->Width(), c.w ? c.w : info.width);
        EXPECT_EQ(t->Height(), c.h ? c.h : info.height);
        uint32_t shown = Shown(t);
        // Each channel is compared on its own, with a difference of 3 allowed, because JPEG is
        // lossy and would rarely give back exactly 250.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((shown >> shift) & 0xFF), int((c.colour >> shift) & 0xFF), 3) << c.file;
        delete t;
    }
}

TEST_F(Textures, StoredMipLevelServesAReducedLoad) {
    // Each level has its own colour, so the colour on screen tells which one was used. Asking for
    // 4 must show green; shrinking the 8 x 8 level instead would show red.
    std::vector<std::vector<uint8_t>> levels = {Solid(8, 8, 255, 0, 0), Solid(4, 4, 0, 255, 0),
                                                Solid(2, 2, 0, 0, 255), Solid(1, 1, 9, 9, 9)};
    WriteBytes("mips.dds", DdsEncodeDxt(levels, 8, 8, 1));
    struct Case {
        int size;
        uint32_t colour;
    } cases[] = {{8, 0xFF0000}, {4, 0x00FF00}, {2, 0x0000FF}};
    for (const Case& c : cases) {
        GfxTexture* t = nullptr;
        ASSERT_EQ(
            GfxCreateTextureFromFile(g_pDevice, "mips.dds", c.size, c.size, 0, Pool::Managed, &t),
            kOk);
        EXPECT_EQ(t->Width(), c.size);
        EXPECT_EQ(Shown(t), c.colour) << c.size;
        delete t;
    }
}

TEST_F(Textures, BadImagesFailWithoutHarm) {
    ASSERT_TRUE(WritePng(dir, "good.png", Image(16, 16, {1, 2, 3, 255})));
    std::vector<uint8_t> png = ReadBytes("good.png");
    std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
    WriteBytes("truncated.png", truncated);
    // A PNG header that claims 100000 x 100000 pixels.
    std::vector<uint8_t> huge = png;
    // Width is at byte 16 and height at 20, high byte first. 100000 is 0x000186A0, so each side
    // becomes 0, 1, 0x86, 0xA0.
    for (int i = 0; i < 2; ++i) {
        const uint32_t v = 100000;
        for (int b = 0; b < 4; ++b) huge[16 + i * 4 + b] = uint8_t(v >> (24 - 8 * b));
    }
    WriteBytes("huge.png", huge);
    WriteBytes("empty.jpg", {});
    WriteBytes("text.jpg", {'h', 'e', 'l', 'l', 'o'});
    // The last two names are not written by this test: one does not exist, and the other is a cube
    // map, which the loader for flat textures must refuse.
    for (const char* file : {"truncated.png", "huge.png", "empty.jpg", "text.jpg", "missing.png",
                             "textures\\engine\\default_CM.dds"}) {
        // The pointer starts as a non-null dummy, so the null check below proves that a failed
        // load clears it.
        GfxTexture* t = reinterpret_cast<GfxTexture*>(1);
        EXPECT_TRUE(Failed(GfxCreateTextureFromFile(g_pDevice, file, 0, 0, 0, Pool::Managed, &t)))
            << file;
        EXPECT_EQ(t, nullptr);
    }
    GfxTexture* cube = nullptr;
    // The reverse mix-up: a good flat picture is no cube map. The same cube map file refused above
    // must load through this call.
    EXPECT_EQ(GfxCreateCubeTextureFromFile(g_pDevice, "good.png", &cube), kFail);
    ASSERT_EQ(GfxCreateCubeTextureFromFile(g_pDevice, "textures\\engine\\default_CM.dds", &cube),
              kOk);
    EXPECT_TRUE(cube->IsCube());
    EXPECT_EQ(cube->Width(), 64);
    delete cube;
}

TEST_F(Textures, DeletedTextureDrawsAsNone) {
    GfxTexture* t = nullptr;
    ASSERT_EQ(g_pDevice->CreateTexture(2, 2, 1, Pool::Managed, &t), kOk);
    std::vector<uint8_t> red = Solid(2, 2, 255, 0, 0);
    t->Upload(red.data(), 2, 2);
    EXPECT_EQ(Shown(t), 0xFF0000u);
    EXPECT_TRUE(GfxTexture::Alive(t));
    delete t;
    // From here on t points to freed memory. Alive and the drawing code may look its value up but
    // must not read through it.
    EXPECT_FALSE(GfxTexture::Alive(t));
    EXPECT_EQ(Shown(t), 0xFFFFFFu);  // a stale pointer is no texture
}

namespace {

// A 16 x 16 picture with colour and alpha changing across it, and its mip chain.
std::vector<std::vector<uint8_t>> Pattern(int side) {
    std::vector<std::vector<uint8_t>> levels;
    // Halves the side down to 1, so 16 gives five levels: 16, 8, 4, 2 and 1.
    for (int s = side; s >= 1; s /= 2) {
        std::vector<uint8_t> v(size_t(s) * s * 4);
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                uint8_t* p = &v[(size_t(y) * s + x) * 4];
                // Scales the position to 0 to 255 across the level; the max keeps the 1 x 1 level
                // from dividing by zero.
                p[0] = uint8_t(x * 255 / std::max(1, s - 1));
                p[1] = uint8_t(y * 255 / std::max(1, s - 1));
                p[2] = uint8_t((x + y) % 4 * 60);
                // The left quarter is fully transparent and the rest fades by 8 a row, to 255 -
                // 120 = 135 in row 15. Levels of side 2 and 1 have no transparent column, as s / 4
                // is 0.
                p[3] = uint8_t(x < s / 4 ? 0 : 255 - y * 8);
            }
        levels.push_back(std::move(v));
    }
    return levels;
}

// The whole screen, the texture blended over black by its alpha, point sampled with mip levels
// on: an incomplete texture shows black.
std::vector<uint32_t> Blended(GfxTexture* t) {
    // The blend states go in before Shown, which leaves them alone. The mip filter has to wait
    // until after it, because Shown switches mip levels off.
    g_pDevice->SetRenderState(RS::AlphaBlendEnable, 1);
    g_pDevice->SetRenderState(RS::SrcBlend, uint32_t(Blend::SrcAlpha));
    g_pDevice->SetRenderState(RS::DestBlend, uint32_t(Blend::InvSrcAlpha));
    Shown(t);  // clears to black, sets the rest and draws
    g_pDevice->SetSamplerState(0, SS::MipFilter, uint32_t(Filter::Point));
    const TexVertex q[4] = {
        {-1, -1, 0.5f, 0, 1}, {-1, 1, 0.5f, 0, 0}, {1, -1, 0.5f, 1, 1}, {1, 1, 0.5f, 1, 0}};
    // Shown has already blended the texture once. Without this clear the second draw would blend
    // over that picture instead of over black.
    g_pDevice->Clear(1, 0, 1, 0);
    g_pDevice->SetTexture(0, t);
    g_pDevice->DrawPrimitiveUP(Primitive::TriangleStrip, 2, q, sizeof(TexVertex));
    g_pDevice->SetTexture(0, nullptr);
    // Shown does not set blending itself, so leaving it on would change what later calls return.
    g_pDevice->SetRenderState(RS::AlphaBlendEnable, 0);
    std::vector<uint32_t> px;
    g_pDevice->ReadPixels(px);
    return px;
}

}  // namespace

// DXT files stay compressed where the driver takes them: the picture is the decoded one.
TEST_F(Textures, CompressedFilesShowAsDecoded) {
    if (!g_pDevice->GetCaps().dxtTextures) GTEST_SKIP() << "no DXT textures on this driver";
    struct Case {
        int dxt, storedLevels, size, levels;
    } cases[] = {
        {1, 5, 16, 0}, {3, 5, 16, 0},
        {5, 5, 16, 0}, {5, 5, 8, 0},   // a stored level of the asked size
        {1, 1, 16, 0},                 // too few levels stored: decoded, the rest made
        {3, 1, 16, 1}, {5, 5, 12, 0},  // no stored level of that size: decoded and resampled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "DXT" << c.dxt << " " << c.storedLevels << " levels at " << c.size);
        std::vector<std::vector<uint8_t>> chain = Pattern(16);
        // Keeps the first levels, so the full 16 x 16 one is always stored.
        chain.resize(size_t(c.storedLevels));
        ASSERT_TRUE(WriteBytes("p.dds", DdsEncodeDxt(chain, 16, 16, c.dxt)));
        std::vector<uint32_t> shown[2];
        for (bool compressed : {true, false}) {
            GfxSetCompressedUpload(compressed ? CompressedUpload::Always : CompressedUpload::Never);
            GfxTexture* t = nullptr;
            HResult hr = GfxCreateTextureFromFile(g_pDevice, "p.dds", c.size, c.size, c.levels,
                                                  Pool::Managed, &t);
            // The upload mode is global. It goes back to Auto before the assertion, which would
            // otherwise leave the test with the mode still forced.
            GfxSetCompressedUpload(CompressedUpload::Auto);
            ASSERT_EQ(hr, kOk);
            EXPECT_EQ(t->Width(), c.size);
            // The bool is the index: shown[0] is the decoded picture and shown[1] the compressed
            // one.
            shown[compressed] = Blended(t);
            delete t;
        }
        size_t off = 0;
        // Counts the channels that differ by more than 4. The two decoders may round differently,
        // but no pixel may be further off than that.
        for (size_t i = 0; i < shown[0].size(); ++i)
            for (int s : {0, 8, 16})
                off +=
                    std::abs(int((shown[0][i] >> s) & 0xFF) - int((shown[1][i] >> s) & 0xFF)) > 4;
        EXPECT_EQ(off, 0u);
        // The picture is there, not black; its left quarter is transparent where the format
        // keeps more than one bit of alpha (our DXT1 writer keeps none).
        uint32_t right = shown[1][size_t(kHeight / 2) * kWidth + kWidth * 3 / 4];
        // Column 12 of 16 has red 12 * 255 / 15 = 204 and row 8 has alpha 191, so about 153
        // remains over black. The bound leaves room for compression loss, while an incomplete
        // texture would read 0.
        EXPECT_GT(Red(right), 100);
        if (c.dxt != 1) EXPECT_EQ(shown[1][size_t(kHeight / 2) * kWidth + 4] & 0xFFFFFF, 0u);
    }
}

// Switching the stage's texture between draws, and a new texture taking a deleted one's place,
// show the texture of each draw.
TEST_F(Textures, EachDrawShowsItsTexture) {
    std::vector<uint8_t> colours[3] = {Solid(2, 2, 255, 0, 0), Solid(2, 2, 0, 255, 0),
                                       Solid(2, 2, 0, 0, 255)};
    GfxTexture* t[3] = {};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(g_pDevice->CreateTexture(2, 2, 1, Pool::Managed, &t[i]), kOk);
        t[i]->Upload(colours[i].data(), 2, 2);
    }
    // Going back to the first texture after the second catches a binding that is wrongly taken as
    // still current.
    EXPECT_EQ(Shown(t[0]), 0xFF0000u);
    EXPECT_EQ(Shown(t[1]), 0x00FF00u);
    EXPECT_EQ(Shown(t[0]), 0xFF0000u);
    delete t[0];
    // The new texture may get the address or the driver name of the deleted one, so anything
    // remembered about the old one would show red here instead of grey.
    ASSERT_EQ(g_pDevice->CreateTexture(2, 2, 1, Pool::Managed, &t[0]), kOk);
    std::vector<uint8_t> grey = Solid(2, 2, 90, 90, 90);
    t[0]->Upload(grey.data(), 2, 2);
    EXPECT_EQ(Shown(t[0]), 0x5A5A5Au);
    EXPECT_EQ(Shown(t[2]), 0x0000FFu);
    for (GfxTexture* x : t) delete x;
}

// An alpha upload shows white whatever its alpha, and blends by it; an RGBA upload after it on
// the same texture shows its own colours again.
TEST_F(Textures, AlphaUploadsSampleAsWhiteOfTheirAlpha) {
    GfxTexture* t = nullptr;
    ASSERT_EQ(g_pDevice->CreateTexture(2, 2, 1, Pool::Managed, &t), kOk);
    for (uint8_t a : {uint8_t(0), uint8_t(0x80), uint8_t(0xFF)}) {
        SCOPED_TRACE(int(a));
        // One byte for each of the four texels, where Upload takes four.
        const std::vector<uint8_t> alpha(4, a);
        t->UploadAlpha(alpha.data(), 2, 2);
        // Blending is off for this draw, so even an alpha of 0 must show full white.
        EXPECT_EQ(Shown(t), 0xFFFFFFu);
        g_pDevice->SetRenderState(RS::AlphaBlendEnable, 1);
        g_pDevice->SetRenderState(RS::SrcBlend, uint32_t(Blend::SrcAlpha));
        g_pDevice->SetRenderState(RS::DestBlend, uint32_t(Blend::InvSrcAlpha));
        const uint32_t grey = Shown(t);
        g_pDevice->SetRenderState(RS::AlphaBlendEnable, 0);
        // White at alpha a over black leaves a in each channel: 0x80 gives 0x808080.
        EXPECT_EQ(grey, 0x010101u * a);
    }
    std::vector<uint8_t> red = Solid(2, 2, 255, 0, 0);
    t->Upload(red.data(), 2, 2);
    EXPECT_EQ(Shown(t), 0xFF0000u);
    delete t;
}
