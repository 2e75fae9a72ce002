// Drawing only what shows, through the lean 2D programs: the frame drawn with the clear parts
// of images left out (and the background left out under an opaque page) reads back as the
// frame drawn whole through the fixed-function stand-in.
#include "ui/MenuFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "makedata/Image.h"
#include "menus/MenuCharacter.h"
#include "menus/MenuControl.h"
#include "menus/MenuFighters.h"
#include "menus/MenuStory.h"
#include "profile/Profile.h"
#include "platform/gfx/Sprite.h"

namespace {

// A page, opaque, with a smooth pattern that filtering shows.
Image Page(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.at(x, y) = {uint8_t(x * 255 / w), uint8_t(y * 255 / h),
                            uint8_t((x * 7 + y * 3) & 0xFF), 255};
    return img;
}

// Clear, but for a soft disc and a hard-edged box of partial alpha.
Image Layer(int w, int h) {
    Image img(w, h, {0, 0, 0, 0});
    const float cx = w * 0.7f, cy = h * 0.35f, r = h * 0.2f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = std::hypot(x - cx, y - cy);
            if (d < r) img.at(x, y) = {250, 240, 30, uint8_t(255 * std::min(1.0f, (r - d) / 8))};
            if (x >= w / 10 && x < w / 4 && y >= h * 2 / 3 && y < h * 3 / 4)
                img.at(x, y) = {20, 40, 200, 160};
        }
    return img;
}

// An atlas whose cells are clear but for an inner square: the last cell touches the right
// edge, where a repeating sampler reads the first.
Image Atlas() {
    Image img(256, 64, {0, 0, 0, 0});
    for (int cell = 0; cell < 4; ++cell)
        for (int y = 16; y < 48; ++y)
            for (int x = 16; x < 64; ++x)
                img.at(cell * 64 + x, y) = {uint8_t(60 * cell), 200, 90, 255};
    for (int y = 0; y < 64; ++y) img.at(0, y) = {255, 0, 0, 255};
    return img;
}

// Clear, with an opaque line on the last texel of a 32-texel part an image is drawn in and
// one on the first: magnified, filtering carries each into the clear part beside it.
Image Lines() {
    Image img(128, 128, {0, 0, 0, 0});
    for (int i = 0; i < 128; ++i) {
        img.at(31, i) = {255, 255, 255, 255};
        img.at(i, 64) = {255, 60, 0, 255};
    }
    return img;
}

class MenuDrawShown : public MenuFixture {
public:
    UITexture* Texture(const char* name) {
        auto* t = new UITexture(name, false);
        screen->AddTexture(t);
        return t;
    }

protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WritePng(cwd->dir, "textures/test/page.png", Page(1280, 1024)));
        ASSERT_TRUE(WritePng(cwd->dir, "textures/test/layer.png", Layer(1280, 1024)));
        ASSERT_TRUE(WritePng(cwd->dir, "textures/test/atlas.png", Atlas()));
        ASSERT_TRUE(WritePng(cwd->dir, "textures/test/lines.png", Lines()));
    }
    void TearDown() override {
        Quick(true);
        MenuFixture::TearDown();
    }
    // The frame as the screen draws it, after everything that animates has settled; the back
    // buffer is cleared to magenta first, so that a pixel nothing drew shows.
    static void Quick(bool on) {
        g_UIDrawShownOnly = on;
        GfxEnableSpritePrograms(on);
    }
    std::vector<uint32_t> Drawn(bool quick) {
        Quick(quick);
        Frames(20);
        g_pDevice->Clear(1, 0xFFFF00FFu, 1, 0);
        Frame();
        std::vector<uint32_t> pixels;
        g_pDevice->ReadPixels(pixels);
        return pixels;
    }
    // Draws whole, then only what shows, and compares.
    void ExpectTheSamePicture() {
        const std::vector<uint32_t> whole = Drawn(false), shown = Drawn(true);
        ASSERT_EQ(whole.size(), shown.size());
        int worst = 0, differing = 0;
        for (size_t i = 0; i < whole.size(); ++i) {
            int d = 0;
            for (int shift = 0; shift < 32; shift += 8)
                d = std::max(
                    d, std::abs(int((whole[i] >> shift) & 0xFF) - int((shown[i] >> shift) & 0xFF)));
            worst = std::max(worst, d);
            differing += d > 0;
        }
        EXPECT_LE(worst, 2) << "the largest channel difference";
        EXPECT_LE(differing, int(whole.size() / 1000)) << "pixels that differ at all";
    }
};

struct Scene {
    const char* name;
    std::function<void(MenuDrawShown&, TestScreen&)> build;
};

void PrintTo(const Scene& s, std::ostream* os) {
    *os << s.name;
}

class MenuDrawScenes : public MenuDrawShown, public ::testing::WithParamInterface<Scene> {};

TEST_P(MenuDrawScenes, ReadBackAsTheWholeDraw) {
    GetParam().build(*this, *screen);
    screen->Show();
    MoveMouse(700, 300);
    ExpectTheSamePicture();
}

INSTANTIATE_TEST_SUITE_P(
    Images, MenuDrawScenes,
    ::testing::Values(
        Scene{"LayersOverAPage",
              [](MenuDrawShown& f, TestScreen& s) {
                  UITexture* page = f.Texture("textures\\test\\page.png");
                  UITexture* layer = f.Texture("textures\\test\\layer.png");
                  s.Add(new UIImage(0, 0, 0, 1024, 768, 0, 0, 1280, 1024, page, 1, 1, 0));
                  auto* a =
                      s.Add(new UIImage(0, 0, 0, 1024, 768, 0, 0, 1280, 1024, layer, 1, 1, 0));
                  a->SetAlpha(0.6f);
                  auto* b =
                      s.Add(new UIImage(0, 40, 30, 700, 500, 0, 0, 1280, 1024, layer, 1, 1, 0));
                  b->SetAlpha(0);
              }},
        Scene{"AtlasCellsScaledAndAtTheEdge",
              [](MenuDrawShown& f, TestScreen& s) {
                  UITexture* atlas = f.Texture("textures\\test\\atlas.png");
                  for (int cell = 0; cell < 4; ++cell)
                      s.Add(new UIImage(0, 60.0f + 230 * cell, 100, 64 * (1.3f + cell * 0.6f),
                                        64 * (1.1f + cell * 0.5f), 64.0f * cell, 0, 64, 64, atlas,
                                        1, 1, 0));
                  s.Add(new UIImage(0, 100, 500, 333, 111, 30, 10, 226, 54, atlas, 1, 1, 0));
              }},
        Scene{"UnscaledOnAndOffThePixelGrid",
              [](MenuDrawShown& f, TestScreen& s) {
                  UITexture* page = f.Texture("textures\\test\\page.png");
                  s.Add(new UIImage(0, 100, 100, 300, 200, 17, 33, 300, 200, page, 1, 1, 0));
                  s.Add(new UIImage(0, 500.5f, 100.25f, 300, 200, 17, 33, 300, 200, page, 1, 1, 0));
                  s.Add(new UIImage(0, 100, 400, 300, 200, 17.5f, 33, 300, 200, page, 1, 1, 0));
              }},
        Scene{"LinesAtTheEdgesOfTheParts",
              [](MenuDrawShown& f, TestScreen& s) {
                  UITexture* lines = f.Texture("textures\\test\\lines.png");
                  s.Add(new UIImage(0, 40, 40, 128 * 2.7f, 128 * 2.7f, 0, 0, 128, 128, lines, 1, 1,
                                    0));
                  s.Add(new UIImage(0, 500, 60, 128 * 3.3f, 128 * 1.9f, 0, 0, 128, 128, lines, 1, 1,
                                    0));
              }},
        Scene{"HoveredDisabledAndTilted",
              [](MenuDrawShown& f, TestScreen& s) {
                  UITexture* layer = f.Texture("textures\\test\\layer.png");
                  s.Add(new UIImage(0, 0, 0, 1024, 768, 0, 0, 1280, 1024, layer, 1, 1, 1));
                  s.Add(new UIImage(0, 100, 450, 500, 300, 0, 600, 640, 400, layer, 0, 1, 0));
                  s.Add(new UIImage(0.2f, 500, 80, 400, 300, 700, 100, 500, 500, layer, 1, 1, 0));
              }},
        Scene{"TextsAndAButtonOverAPage",
              [](MenuDrawShown& f, TestScreen& s) {
                  UITexture* page = f.Texture("textures\\test\\page.png");
                  UITexture* sheet = f.Texture("textures\\menu\\main.png");
                  s.Add(new UIImage(0, 0, 0, 1024, 768, 0, 0, 1280, 1024, page, 1, 1, 0));
                  auto* t = s.Add(new UIText(0, 80, 80, 500, 60, u"Łódź Žilina", 0.8f, 0, 0));
                  t->colour = 0xFFFFFFFFu;
                  s.Add(new UIText(0.1f, 80, 200, 400, 60, u"Győr", 0.6f, kUIFormatCenter, 1));
                  auto* b = s.Add(new UIButton(-0.05f, 600, 500, 256, 100, u"Back", 0, 0, 256, 100,
                                               sheet, 1, 1));
                  b->SetTextColor(0xFFFFFFFFu);
              }},
        Scene{"FlatColoursClearAndHalf",
              [](MenuDrawShown&, TestScreen& s) {
                  auto* clear =
                      s.Add(new UIImage(0, 0, 0, 1024, 768, 0, 0, 2, 2, nullptr, 1, 1, 0));
                  clear->SetColor(0, 1, 1, 1);
                  auto* half =
                      s.Add(new UIImage(0, 200, 200, 300, 300, 0, 0, 2, 2, nullptr, 1, 1, 0));
                  half->SetColor(0.5f, 0, 0, 1);
              }}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether the screen's next frame covers the whole background.
bool Covered(const UIMenu& screen) {
    UICover cover;
    screen.CoverBackground(cover);
    return cover.All();
}

// The story page is opaque: the background under it is not drawn, the slide still is whole.
class MenuDrawStory : public MenuDrawShown {
protected:
    std::vector<std::string> Pictures() const override {
        auto p = MenuFixture::Pictures();
        p.push_back("textures/Komiks/ramka.png");
        return p;
    }
};

TEST_F(MenuDrawStory, ASlideWithItsLayersAndFrameReadsBackTheSame) {
    ASSERT_TRUE(WritePng(cwd->dir, "textures/Komiks/slide_04.png", Page(1280, 1024)));
    ASSERT_TRUE(WritePng(cwd->dir, "textures/Komiks/slide_04_a.png", Layer(1280, 1024)));
    ASSERT_TRUE(WritePng(cwd->dir, "textures/Komiks/slide_04_b.png", Layer(1280, 1024)));
    MenuStory* story = g_MenuManager->menuStory;
    story->ShowChapter(-1);
    story->step = 5;  // slide_04, its second layer half blended in
    auto frames = [&](bool quick) {
        Quick(quick);
        for (int i = 0; i < 3; ++i) {
            story->timer = 2.25;
            Frame();
        }
        g_pDevice->Clear(1, 0xFFFF00FFu, 1, 0);
        story->timer = 2.25;
        Frame();
        std::vector<uint32_t> pixels;
        g_pDevice->ReadPixels(pixels);
        return pixels;
    };
    const std::vector<uint32_t> whole = frames(false);
    EXPECT_FALSE(Covered(*story)) << "drawn whole, the background is drawn";
    const std::vector<uint32_t> shown = frames(true);
    EXPECT_TRUE(Covered(*story));
    ASSERT_EQ(story->step, 5);
    ASSERT_EQ(whole.size(), shown.size());
    int worst = 0;
    for (size_t i = 0; i < whole.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            worst = std::max(
                worst, std::abs(int((whole[i] >> shift) & 0xFF) - int((shown[i] >> shift) & 0xFF)));
    EXPECT_LE(worst, 2);

    // A page with any clear texel does not hide the background.
    story->Hide();
    story->Slide("slide_04")->Unload();
    Image holed = Page(1280, 1024);
    holed.at(640, 512).a = 0;
    ASSERT_TRUE(WritePng(cwd->dir, "textures/Komiks/slide_04.png", holed));
    story->ShowChapter(-1);
    story->step = 5;
    story->timer = 2.25;
    Frame();
    EXPECT_FALSE(Covered(*story));
}

// The game's busiest screens: their opaque pictures cover much of the background, and what
// they leave open is still drawn.
struct GameScreen {
    const char* name;
    UIMenu* (*screen)(UIMenuManager&);
    int minHidden;  // cells of the background the screen hides, at least
};

void PrintTo(const GameScreen& s, std::ostream* os) {
    *os << s.name;
}

class MenuDrawGameScreens : public MenuDrawShown, public ::testing::WithParamInterface<GameScreen> {
protected:
    std::vector<std::string> Pictures() const override {
        auto p = MenuFixture::Pictures();
        for (const char* name :
             {"character.png", "fighters.png", "setfighters.png", "property.png", "control.png"})
            p.push_back(std::string("textures/menu/") + name);
        return p;
    }
};

TEST_P(MenuDrawGameScreens, ReadBackAsTheWholeDraw) {
    g_Profiles.Deserialize(nullptr, 0);
    UIMenu* shown = GetParam().screen(*g_MenuManager);
    shown->Show();
    MoveMouse(1020, 765);
    ExpectTheSamePicture();
    UICover cover;
    shown->CoverBackground(cover);
    int hidden = 0;
    for (uint8_t h : cover.hidden) hidden += h;
    EXPECT_GE(hidden, GetParam().minHidden);
    EXPECT_FALSE(cover.All()) << "the background shows somewhere";
    shown->Hide();
}

constexpr int kCells = UICover::kColumns * UICover::kRows;

UIMenu* Sheet(UIMenuManager& m) {
    return m.menuCharacter;
}
UIMenu* Fighters(UIMenuManager& m) {
    return m.menuFighters;
}
UIMenu* Controls(UIMenuManager& m) {
    return m.menuControl;
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuDrawGameScreens,
                         ::testing::Values(GameScreen{"CharacterSheet", Sheet, kCells / 2},
                                           GameScreen{"FighterChoice", Fighters, kCells / 4},
                                           GameScreen{"Controls", Controls, kCells / 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
