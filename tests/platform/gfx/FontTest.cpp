/*
 * Measures text with DrawText in its calculating mode, then draws it for real and finds where the
 * bright pixels landed. Measured heights are compared as multiples of one line's height, and drawn
 * text is checked against the half of the screen its alignment asks for. The ink search covers the
 * whole screen, so each drawing is preceded by a clear to black.
 */
#include "platform/gfx/Font.h"

#include <gtest/gtest.h>

#include "engine/render/GfxFixture.h"

using Fonts = GfxFixture;

namespace {

// The bounding box of the bright pixels on the screen.
TextRect Ink() {
    std::vector<uint32_t> px;
    g_pDevice->ReadPixels(px);
    // The box starts inside out, so the first bright pixel sets all four sides. With no bright
    // pixel, right stays -1, which the tests read as nothing drawn. The right and bottom sides are
    // the last bright pixels themselves, not one past them.
    TextRect r{GfxFixture::kWidth, GfxFixture::kHeight, -1, -1};
    for (int y = 0; y < GfxFixture::kHeight; ++y)
        for (int x = 0; x < GfxFixture::kWidth; ++x)
            if ((px[size_t(y) * GfxFixture::kWidth + x] & 0xFF) > 128) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x);
                r.bottom = std::max(r.bottom, y);
            }
    return r;
}

}  // namespace

TEST_F(Fonts, MeasuresAndPlacesText) {
    GfxFont* font = nullptr;
    ASSERT_EQ(GfxFont::Create(g_pDevice, 16, 700, "Arial", &font), kOk);
    EXPECT_FALSE(font->FilePath().empty());

    TextRect one{0, 0, 1000, 1000};
    // With kTextCalcRect the call returns the height and writes the text's extent into the
    // rectangle, so one.right becomes the width.
    int h = font->DrawText(u"Help [F1]", -1, one, kTextCalcRect, 0xFFFFFFFFu);
    EXPECT_GE(h, 16);
    EXPECT_LT(h, 24);
    EXPECT_GT(one.right, 40);
    EXPECT_LT(one.right, 120);

    // At 60 pixels wide the text has to wrap once, giving two lines.
    TextRect two{0, 0, 60, 1000};
    EXPECT_EQ(font->DrawText(u"Help me now", -1, two, kTextCalcRect | kTextWordBreak, 0), 2 * h);
    TextRect lines{0, 0, 1000, 1000};
    EXPECT_EQ(font->DrawText(u"a\nb\nc", -1, lines, kTextCalcRect, 0), 3 * h);
    EXPECT_EQ(font->DrawText(u"a\nb\nc", -1, lines, kTextCalcRect | kTextSingleLine, 0), h);

    struct Case {
        uint32_t format;
        bool right, bottom;
    } cases[] = {{kTextLeft | kTextTop, false, false},
                 {kTextRight | kTextBottom | kTextSingleLine, true, true}};
    for (const Case& c : cases) {
        g_pDevice->Clear(1, 0, 1, 0);
        TextRect r{10, 10, kWidth - 10, kHeight - 10};
        font->DrawText(u"Zażółć gęślą", -1, r, c.format, 0xFFFFFFFFu);
        TextRect ink = Ink();
        ASSERT_GE(ink.right, 0) << "nothing drawn";
        if (c.right) {
            EXPECT_GT(ink.left, kWidth / 2);
            EXPECT_LE(ink.right, kWidth - 10);
        } else {
            EXPECT_GE(ink.left, 10);
            EXPECT_LT(ink.right, kWidth / 2);
        }
        // Top-aligned text starts at 10 and is one line high; 4 pixels are allowed for overhang.
        if (c.bottom)
            EXPECT_GT(ink.top, kHeight / 2);
        else
            EXPECT_LT(ink.bottom, 10 + h + 4);
    }
    delete font;
}

TEST_F(Fonts, CentralEuropeanLettersHaveGlyphs) {
    GfxFont* font = nullptr;
    ASSERT_EQ(GfxFont::Create(g_pDevice, 40, 400, "Arial", &font), kOk);
    for (const char16_t* letter : {u"ą", u"ł", u"ő", u"ř", u"ž", u"Ű", u"ľ"}) {
        // Each letter is a single UTF-16 unit, so its first element is the whole character.
        EXPECT_TRUE(font->HasGlyph(letter[0]));
        g_pDevice->Clear(1, 0, 1, 0);
        TextRect r{0, 0, kWidth, kHeight};
        font->DrawText(letter, -1, r, 0, 0xFFFFFFFFu);
        EXPECT_GE(Ink().right, 0) << "no ink";
    }
    EXPECT_FALSE(font->HasGlyph(U'\U0001F9FF'));
    delete font;
}
