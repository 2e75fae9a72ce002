#pragma once
// Text drawing with FreeType glyphs of a font found through fontconfig. Heights are cell
// heights in pixels (ascender plus descender), as the game asks for them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/Device.h"

// Text format flags.
constexpr uint32_t kTextLeft = 0x0, kTextTop = 0x0, kTextCenter = 0x1, kTextRight = 0x2,
                   kTextVCenter = 0x4, kTextBottom = 0x8, kTextWordBreak = 0x10,
                   kTextSingleLine = 0x20, kTextNoClip = 0x100, kTextCalcRect = 0x400;

// The file of the font fontconfig picks for a family and weight; empty when none.
std::string GfxFindFontFile(const std::string& family, int weight);

// A line of text as 8-bit coverage on the CPU, for data made ahead of time: `height` is the
// cell height in pixels, `tracking` extra pixels between letters. False when the font is
// missing.
struct TextCoverage {
    int width = 0, height = 0, baseline = 0;
    std::vector<uint8_t> pixels;
};
bool GfxRasterizeText(const std::u32string& text, const std::string& family, int weight, int height,
                      int tracking, TextCoverage& out);

struct TextRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class GfxFont {
public:
    // weight 400 regular, 700 bold; the face is a family name ("Arial" finds a metric twin).
    static HResult Create(GfxDevice* device, int height, int weight, const std::string& face,
                          GfxFont** out);
    ~GfxFont();

    // Draws UTF-16 text (length -1: up to the terminator) into the rectangle; colour is ARGB.
    // With a transform, glyph quads in rectangle pixels are mapped through it to the screen.
    // kTextCalcRect measures into `rect` and draws nothing. Returns the height of the text.
    int DrawText(const char16_t* text, int length, TextRect& rect, uint32_t format, uint32_t colour,
                 const Mat4* transform = nullptr);
    int Height() const { return height; }
    // Whether the font file has a glyph of its own for the character.
    bool HasGlyph(char32_t c) const;
    const std::string& FilePath() const { return file; }
    void OnLostDevice() {}
    void OnResetDevice() {}

private:
    struct Glyph {
        int x = 0, y = 0, w = 0, h = 0, left = 0, top = 0, advance = 0;
    };
    GfxFont() = default;
    const Glyph* GetGlyph(char32_t c);
    int Advance(char32_t c);

    GfxDevice* device = nullptr;
    void* library = nullptr;
    void* face = nullptr;
    std::string file;
    int height = 0, ascender = 0, lineHeight = 0;
    // Large fonts are rasterised smaller and drawn scaled, with filtering: their texts are
    // always shown reduced, and a full-size raster would overflow the atlas within one text.
    float rasterScale = 1;
    bool smooth = false;
    int atlasSize = 1024;
    GfxTexture* atlas = nullptr;
    std::vector<uint8_t> atlasPixels;  // the glyphs' coverage, one byte a texel
    bool atlasDirty = false;
    int penX = 1, penY = 1, rowHeight = 0;
    std::map<char32_t, Glyph> glyphs;
};
