// The toolkit base: hover and focus, hit testing, zoom, text lists and colours, texture holders.
#include "ui/MenuFixture.h"

#include <cmath>

namespace {

// Checks the base behaviour that the controls share, at the level of single values such as zoom,
// position, focus and joined text. The control tests start from two buttons on a shown screen,
// then either run frames or set the mouse, focus and zoom globals and members directly. The text
// tests need no device and run without the fixture. Times follow from the fixture's clock, which
// moves 16 ms a frame.
constexpr int kDown = 208;

class UIControlTest : public MenuFixture {
protected:
    void SetUp() override {
        // The base comes first because it creates the screen that the buttons are added to.
        MenuFixture::SetUp();
        // A covers 100 to 300 across and 100 to 150 down, B the same width from 300 to 350. The
        // order of adding makes them results 0 and 1.
        a = screen->Add(new UIButton(0, 100, 100, 200, 50, u"A", 0, 0, 0, 0, nullptr, 1, 1));
        b = screen->Add(new UIButton(0, 100, 300, 200, 50, u"B", 0, 0, 0, 0, nullptr, 1, 1));
        screen->Show();
    }
    UIButton* a = nullptr;
    UIButton* b = nullptr;
};

TEST_F(UIControlTest, KeyboardFocusHoldsTheHoverUntilTheMouseLeavesIt) {
    Tap(kDown);  // from the stored index 0 the next control is the second
    EXPECT_EQ(g_FocusedControl, b);
    // The mouse does not move in these frames, so the focus alone keeps B hovered and its zoom
    // growing.
    Frames(3);
    EXPECT_EQ(screen->results, (std::vector<int>{0, 1})) << "focused and still: hovered";
    EXPECT_GT(b->zoom, 0.0f);

    // The mouse moves onto A: B sees it leave first, so A is not hovered in that frame.
    MoveMouse(150, 120);
    EXPECT_EQ(screen->results, (std::vector<int>{0, 0}));
    EXPECT_EQ(g_FocusedControl, nullptr);
    // B has let go of the focus, so A now finds the mouse over it and takes both hover and focus.
    Frame();
    EXPECT_EQ(screen->results, (std::vector<int>{1, 0}));
    EXPECT_EQ(g_FocusedControl, a);
}

TEST_F(UIControlTest, HitTestIsStrictOnEveryEdge) {
    // A point on an edge line is a miss and one unit further in is a hit: x = 100 misses, 101
    // hits, 299 hits, 300 misses.
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {{100, 120, false}, {101, 120, true}, {299, 120, true}, {300, 120, false},
                 {150, 100, false}, {150, 101, true}, {150, 149, true}, {150, 150, false}};
    for (const Case& c : cases) {
        g_MouseX = c.x;
        g_MouseY = c.y;
        EXPECT_EQ(a->HitTest(), c.hit) << c.x << "," << c.y;
    }
    // Zoomed, the rectangle grows about its centre.
    a->zoom = 0.1f;
    // A zoom of 0.1 adds 20 to the width of 200, 10 on each side, which moves the left edge to 90.
    // So 91 hits, and 90 is again on the edge.
    g_MouseX = 91;
    g_MouseY = 120;
    EXPECT_TRUE(a->HitTest());
    g_MouseX = 90;
    EXPECT_FALSE(a->HitTest());
}

TEST_F(UIControlTest, ZoomReachesItsLimitIn75MsAndShrinksBack) {
    g_FocusedControl = a;
    Frame();  // hovered from this frame on; the zoom follows from the next drawing
    Frame();
    const float first = a->zoom;
    // The zoom grows by 1/500 a millisecond, so one frame gives 0.032.
    EXPECT_NEAR(first, 16.0f / 500.0f, 1e-5f);
    // Five growing frames make 80 ms, which would give 0.16, so the limit of 0.15 has to cut it.
    Frames(4);
    EXPECT_FLOAT_EQ(a->zoom, 0.15f);
    a->Unfocus();
    // Takes the mouse off the button's columns, or it could be hovered again.
    g_MouseX = 600;
    Frames(2);
    // Shrinking runs at the same rate: two frames take off 0.064 and leave 0.086.
    EXPECT_NEAR(a->zoom, 0.15f - 32.0f / 500.0f, 1e-5f);
    Frames(10);
    EXPECT_FLOAT_EQ(a->zoom, 0.0f);
    // A label follows its button's zoom.
    EXPECT_FLOAT_EQ(a->label->zoom, a->zoom);
}

TEST_F(UIControlTest, SubControlsMoveAwayFromTheRootsCentre) {
    auto* owned = new UIText(0, 110, 105, 50, 20, u"x", 1, 0, 0);
    // The owner is set by hand and the text is not added to the screen, so the test deletes it
    // itself.
    owned->owner = a;
    owned->zoom = 0.1f;
    a->zoom = 0.1f;
    // Root centre (200, 125): 110 moves to 110 + (110 - 200) x 0.1.
    EXPECT_FLOAT_EQ(owned->GetDrawX(), 101.0f);
    // The same rule downwards: 105 + (105 - 125) x 0.1 = 103.
    EXPECT_FLOAT_EQ(owned->GetDrawY(), 103.0f);
    EXPECT_FLOAT_EQ(a->GetDrawX(), 100 - 200 * 0.1f * 0.5f);
    // Position, size and flags come from the root.
    a->enabled = 0;
    EXPECT_FALSE(owned->IsEnabled());
    // The width is the button's 200, not the 50 the text was made with.
    EXPECT_FLOAT_EQ(owned->GetWidth(), 200.0f);
    delete owned;
}

TEST(UIText, SetIndexStaysInTheList) {
    UIText t(0, 0, 0, 100, 40, nullptr, 1, 0, 0);
    t.SetIndex(3);
    EXPECT_EQ(t.selected, 0) << "empty list";
    // Index -1 appends, giving a, b, c.
    for (const char16_t* s : {u"a", u"b", u"c"}) t.AddItem(s, -1);
    // Indices are clamped to the list: -5 becomes 0 and 99 becomes 2, the last item.
    struct Case {
        int in, out;
    } cases[] = {{-5, 0}, {1, 1}, {99, 2}, {2, 2}};
    for (const Case& c : cases) {
        t.SetIndex(c.in);
        EXPECT_EQ(t.selected, c.out) << c.in;
    }
    // Index 0 puts the item in front, which makes four items and leaves index 4 one past the end.
    t.AddItem(u"first", 0);
    EXPECT_EQ(std::u16string(t.GetText(0)), u"first");
    EXPECT_EQ(t.GetText(4), nullptr);
    t.SetText(nullptr, 1);
    EXPECT_EQ(std::u16string(t.GetText(1)), u"") << "a null item is an empty line";
    t.SetNumber(-42);
    // Index -1 means the control's single text, apart from the list. Unlike a list item, it
    // becomes null when set to null.
    EXPECT_EQ(std::u16string(t.GetText(-1)), u"-42");
    t.SetText(nullptr, -1);
    EXPECT_EQ(t.GetText(-1), nullptr);
}

TEST(UIText, DisabledColoursAreOnePlainSubtraction) {
    // The whole 32-bit value is subtracted without a limit per channel. Black minus 0x00888888
    // borrows from the alpha byte and gives 0xFE777778. An enabled colour passes through
    // unchanged.
    struct Case {
        uint32_t colour, dim;
        bool enabled;
        uint32_t out;
    } cases[] = {{0xFFFFFFFFu, 0x00888888u, false, 0xFF777777u},
                 {0xFF000000u, 0x00888888u, false, 0xFE777778u},
                 {0xFF000000u, 0x00777778u, false, 0xFE888888u},
                 {0xFF123456u, 0x00888888u, true, 0xFF123456u}};
    for (const Case& c : cases) EXPECT_EQ(UITextDimmed(c.colour, c.dim, c.enabled), c.out);
    // The colour moves towards opaque red by the given share: white at 1.0 is pure red, black at
    // 0.5 gets red 127, or 0x7F.
    EXPECT_EQ(UITextHoverColour(0xFFFFFFFFu, 1.0f), 0xFFFF0000u);
    EXPECT_EQ(UITextHoverColour(0xFF000000u, 0.5f), 0xFF7F0000u);
}

TEST(UIText, ListLinesThatDoNotFitAreLeftOut) {
    const std::vector<std::u16string> items = {std::u16string(500, u'a'), std::u16string(500, u'b'),
                                               std::u16string(500, u'c')};
    const std::u16string all = UIJoinItems(items, 0, -1, false, 1024);
    // Each item takes 501 characters with its line feed. Two make 1002, and a third would make
    // 1503, over the 1024 allowed, so it is dropped whole rather than cut.
    EXPECT_EQ(all.size(), 1002u);
    EXPECT_EQ(all.find(u'c'), std::u16string::npos);
    // The selected line is blank in the first pass and alone in the second, both keeping
    // the line feeds so that the lines stay in place.
    const std::vector<std::u16string> three = {u"one", u"two", u"three"};
    EXPECT_EQ(UIJoinItems(three, 0, 1, false, 1024), u"one\n\nthree\n");
    EXPECT_EQ(UIJoinItems(three, 0, 1, true, 1024), u"\ntwo\n\n");
    // The join starts at the second item, and -1 means that no line is selected.
    EXPECT_EQ(UIJoinItems(three, 1, -1, false, 1024), u"two\nthree\n");
}

TEST_F(UIControlTest, TextureHoldersLoadUnloadAndSurviveALostDevice) {
    UITexture later("textures\\menu\\main.png", false);
    EXPECT_EQ(later.GetTexture(), nullptr);
    EXPECT_EQ(later.wanted, 0);
    EXPECT_EQ(later.Load(), 0);
    EXPECT_EQ(later.Load(), -1) << "already loaded";
    EXPECT_FLOAT_EQ(later.GetWidth(), 256);
    EXPECT_FLOAT_EQ(later.GetHeight(), 500);
    later.OnLostDevice();
    EXPECT_EQ(later.GetTexture(), nullptr);
    // The texture is gone but the flag remembers that it was loaded, which tells the reset to load
    // it again. Unload has to clear that wish, or the later reset would bring the texture back.
    EXPECT_EQ(later.wanted, 1);
    later.OnResetDevice();
    EXPECT_NE(later.GetTexture(), nullptr);
    later.Unload();
    later.OnResetDevice();
    EXPECT_EQ(later.GetTexture(), nullptr) << "unloaded textures stay unloaded";

    // With true the constructor loads at once. A failure leaves the holder empty, and the object
    // stays usable.
    UITexture missing("textures\\menu\\nothing.png", true);
    EXPECT_EQ(missing.GetTexture(), nullptr);
    EXPECT_EQ(missing.LoadFile("textures\\menu\\nothing.png"), -1);
    EXPECT_EQ(missing.LoadFile(nullptr), -1);
    EXPECT_EQ(missing.Load(), -1) << "no name";
    UITexture named("TEXTURES\\Menu\\MAIN.PNG", true);
    EXPECT_NE(named.GetTexture(), nullptr) << "any letter case";
}

}  // namespace
