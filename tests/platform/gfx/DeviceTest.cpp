#include <gtest/gtest.h>

#include <vector>

#include "engine/render/GfxFixture.h"
#include "platform/gfx/Device.h"

namespace {

class BackBuffer : public GfxFixture {
protected:
    BackBuffer() { startDevice = false; }
};

struct V3 {
    float x, y, z;
};

}  // namespace

// The frame goes straight into the window where the window has the back buffer's size, else
// into a buffer of its own scaled to the window; either way it reads back at the back buffer's
// size, before Present and after it (the offscreen window keeps its buffer).
TEST_F(BackBuffer, FramesReadBackWhereverTheyAreDrawn) {
    struct Case {
        int windowWidth, windowHeight;
        bool toWindow;
    } cases[] = {{kWidth, kHeight, true}, {kWidth * 2, kHeight * 2, false}, {200, 100, false}};
    // The left half of the screen green over a blue clear.
    const V3 left[4] = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {0, -1, 0.5f}, {0, 1, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowWidth << " x " << c.windowHeight);
        WindowHandle w =
            WindowCreate("back buffer", c.windowWidth, c.windowHeight, false, MsgDefaultProc);
        ASSERT_NE(w, nullptr);
        PresentParams params;
        params.backBufferWidth = kWidth;
        params.backBufferHeight = kHeight;
        GfxDevice* d = nullptr;
        ASSERT_EQ(GfxDevice::Create(w, params, &d), kOk);
        EXPECT_EQ(d->DrawsToWindow(), c.toWindow);
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_EQ(d->BeginScene(), kOk);
            d->Clear(1 | 2 | 4, 0xFF0000FFu, 1.0f, 0);
            d->SetRenderState(RS::Lighting, 1);
            Material m;
            m.diffuse = {0, 1, 0, 1};
            d->SetMaterial(m);
            d->SetRenderState(RS::CullMode, uint32_t(Cull::None));
            d->SetFVF(kFvfXyz);
            d->DrawPrimitiveUP(Primitive::TriangleStrip, 2, left, sizeof(V3));
            d->EndScene();
            for (bool presented : {false, true}) {
                if (presented) ASSERT_EQ(d->Present(), kOk);
                std::vector<uint32_t> px;
                d->ReadPixels(px);
                ASSERT_EQ(px.size(), size_t(kWidth) * kHeight);
                EXPECT_EQ(px[size_t(kHeight / 2) * kWidth + 10] & 0xFFFFFF, 0x00FF00u);
                EXPECT_EQ(px[size_t(kHeight / 2) * kWidth + kWidth - 10] & 0xFFFFFF, 0x0000FFu);
                EXPECT_EQ(d->ReadPixel(kWidth - 1, kHeight - 1) & 0xFFFFFF, 0x0000FFu);
                EXPECT_EQ(d->ReadPixel(0, 0) & 0xFFFFFF, 0x00FF00u) << presented;
            }
        }
        // A reset keeps the choice for the same window.
        ASSERT_EQ(d->Reset(params), kOk);
        EXPECT_EQ(d->DrawsToWindow(), c.toWindow);
        delete d;
        WindowDestroy(w);
    }
}
