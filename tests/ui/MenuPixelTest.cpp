// What the menu frame draws, read back from the device: the virtual 1024 x 768 space on
// several screen sizes, texts, the three looks of a button, the cursor, missing pictures.
#include "ui/MenuFixture.h"

#include "makedata/Image.h"

namespace {

// Puts plain coloured shapes, a text or a button on the test screen, runs frames and compares
// single pixels read from the device. The parameterised test repeats its checks on three screen
// sizes and scales every sample point from virtual units. The other tests keep the fixture's 1024
// x 768, where virtual and real pixels coincide. Controls added later draw over earlier ones, and
// the mouse is parked away from the sampled points unless the cursor itself is tested.
constexpr int kEnter = 28;

struct Size {
    int width, height;
};

class MenuPixels : public MenuFixture, public ::testing::WithParamInterface<Size> {
protected:
    // SetUp calls these two for the video settings and the window, so each case gets a device of
    // its own size.
    int Width() const override { return GetParam().width; }
    int Height() const override { return GetParam().height; }
    // A pixel of the virtual screen on this screen.
    uint32_t At(float vx, float vy) const {
        // Scales and cuts to a whole pixel: on 800 x 600 the point (300, 230) becomes (234, 179).
        return Pixel(int(vx * Width() / 1024.0f), int(vy * Height() / 768.0f));
    }
};

TEST_P(MenuPixels, ImagesAndTextsSitWhereTheVirtualSpaceSays) {
    Image blue(4, 4, {0, 0, 255, 255});
    ASSERT_TRUE(WritePng(cwd->dir, "textures/test/blue.png", blue));
    auto* texture = new UITexture("textures\\test\\blue.png", false);
    // The screen loads the textures added to it when it is shown, so this comes before Show.
    screen->AddTexture(texture);
    // Covers the whole virtual screen in opaque black, so that the menu background cannot reach
    // the sampled points. SetColor takes alpha first.
    auto* black = screen->Add(new UIImage(0, 0, 0, 1024, 768, 0, 0, 2, 2, nullptr, 1, 1, 0));
    black->SetColor(1, 0, 0, 0);
    auto* red = screen->Add(new UIImage(0, 256, 192, 512, 384, 0, 0, 2, 2, nullptr, 1, 1, 0));
    red->SetColor(1, 1, 0, 0);
    screen->Add(new UIImage(0, 0, 0, 128, 96, 0, 0, 4, 4, texture, 1, 1, 0));
    auto* text = screen->Add(new UIText(0, 600, 650, 300, 60, u"HHHHHH", 1.0f, 0, 0));
    text->colour = 0xFFFFFFFFu;
    screen->Show();
    MoveMouse(1000, 760);
    Frame();

    // The red image spans 256 to 768 across and 192 to 576 down. The first two points lie just
    // inside opposite corners, the next two just left of it and just below it.
    EXPECT_EQ(At(300, 230), 0xFFFF0000u);
    EXPECT_EQ(At(760, 570), 0xFFFF0000u);
    EXPECT_EQ(At(240, 230), 0xFF000000u);
    EXPECT_EQ(At(300, 590), 0xFF000000u);
    EXPECT_EQ(At(60, 40), 0xFF0000FFu) << "the textured image";
    EXPECT_EQ(At(140, 40), 0xFF000000u);

    // The text's ink lies inside its box, none outside.
    int inside = 0, outside = 0;
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) {
            // The reverse of At: each real pixel is taken back to virtual units, so one box serves
            // all sizes.
            const float vx = x * 1024.0f / Width(), vy = y * 768.0f / Height();
            if (vy < 600) continue;
            const bool bright = Red(Pixel(x, y)) > 200 && Green(Pixel(x, y)) > 200;
            // The box is 600 to 900 by 650 to 710, widened by 2 units for rounding, since one
            // pixel at 800 x 600 is already 1.28 units wide.
            const bool in = vx >= 598 && vx <= 902 && vy >= 648 && vy <= 712;
            if (bright) ++(in ? inside : outside);
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

// The third size is not 4:3: it scales by 1.25 across and about 1.33 down, so a mix-up of the two
// factors would show.
INSTANTIATE_TEST_SUITE_P(Sizes, MenuPixels,
                         ::testing::Values(Size{800, 600}, Size{1024, 768}, Size{1280, 1024}),
                         [](const auto& info) {
                             // Test names may hold letters, digits and underscores, hence the "x"
                             // between the numbers.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

using MenuLooks = MenuFixture;

TEST_F(MenuLooks, AButtonsNormalHoveredAndDisabledLooks) {
    auto* texture = new UITexture("textures\\menu\\main.png", false);
    screen->AddTexture(texture);
    auto* button =
        screen->Add(new UIButton(0, 100, 100, 256, 100, u"", 0, 0, 256, 100, texture, 1, 1));
    screen->Show();
    MoveMouse(900, 700);
    Frames(2);
    const uint32_t normal = Pixel(330, 125);
    // Focus gives the hovered look while the mouse stays away, so the cursor cannot cover the
    // sampled pixel.
    g_FocusedControl = button;
    // Six frames are 96 ms, longer than the 75 ms in which the zoom reaches its limit.
    Frames(6);
    const uint32_t hovered = Pixel(330, 125);
    button->Unfocus();
    button->enabled = 0;
    // The same wait lets the zoom shrink back, so that the pixel shows the same spot of the
    // picture as in the normal look.
    Frames(6);
    const uint32_t disabled = Pixel(330, 125);

    EXPECT_LT(Red(normal), 110) << std::hex << normal;
    EXPECT_GT(Red(hovered), 230) << std::hex << hovered;
    EXPECT_LT(Green(hovered), 110);
    EXPECT_GT(Green(disabled), Green(normal) + 60) << "a grey wash";
    EXPECT_NEAR(Red(disabled), Blue(disabled), 30);
}

TEST_F(MenuLooks, TheCursorIsDrawnOnTop) {
    auto* white = screen->Add(new UIImage(0, 0, 0, 1024, 768, 0, 0, 2, 2, nullptr, 1, 1, 0));
    white->SetColor(1, 1, 1, 1);
    screen->Show();
    MoveMouse(500, 400);
    Frame();
    // A point 7 right of and 18 below the mouse, inside the arrow. Its low blue tells it from the
    // white behind.
    const uint32_t arrow = Pixel(507, 418);
    EXPECT_GT(Red(arrow), 180) << std::hex << arrow;
    EXPECT_LT(Blue(arrow), 120);
    EXPECT_EQ(Pixel(545, 405), 0xFFFFFFFFu) << "beside the arrow";
    EXPECT_EQ(Pixel(495, 395), 0xFFFFFFFFu) << "the arrow's tip is at the mouse";
}

// Without any of the menu pictures on disk.
class MenuWithoutPictures : public MenuFixture {
protected:
    // An empty list makes SetUp skip the menu art, while the engine textures, effects, language
    // data and sounds are still written.
    std::vector<std::string> Pictures() const override { return {}; }
};

TEST_F(MenuWithoutPictures, TheMenusStillDrawAndRespond) {
    // The shared holder exists without a texture, so drawing code has to cope with a null one.
    EXPECT_EQ(g_UIControlsTexture->GetTexture(), nullptr);
    auto* box = screen->Add(new UICheckBox(0, 100, 100, 300, 50, u"Box", 0, 1, 1));
    auto* texture = new UITexture("textures\\menu\\main.png", false);
    screen->AddTexture(texture);
    auto* button =
        screen->Add(new UIButton(0, 100, 300, 256, 100, u"Go", 0, 0, 256, 100, texture, 1, 1));
    screen->Show();
    g_FocusedControl = box;
    Tap(kEnter);
    EXPECT_EQ(box->checked, 1);
    g_FocusedControl = button;
    // Pressed by hand because the release frame of a Tap would replace the activation result 2
    // before it could be read.
    TestPushKey(kEnter, true);
    Frame();
    EXPECT_EQ(screen->results[1], 2);
    TestPushKey(kEnter, false);
    Frame();
    // The background is the engine's default picture, not whatever the frame held before.
    const uint32_t back = Pixel(900, 700);
    EXPECT_GT(Green(back), 60) << std::hex << back;
    EXPECT_NEAR(Red(back), Green(back), 20);
}

}  // namespace
