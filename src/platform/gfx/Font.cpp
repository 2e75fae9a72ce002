/*
 * Turns a font family name into drawn text by finding a font file through fontconfig, rasterizing
 * glyphs with FreeType and emitting textured quads. Create opens the face and an empty atlas;
 * measuring or drawing then pulls glyphs in through GetGlyph, which packs them into a CPU copy and
 * marks it dirty. DrawText lays out the whole string first, so new glyphs reach the texture in one
 * upload before the draw, and then puts back the render states, transforms and texture it changed.
 * GfxRasterizeText shares none of that state: it opens its own face and fills a plain coverage
 * buffer without a device.
 */
#include "platform/gfx/Font.h"

#include "platform/gfx/Sprite.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// Fontconfig picks the nearest match, so an unknown family usually yields a substitute face rather
// than an empty path. Empty means that initialization failed or that no match with a file name
// came back.
std::string GfxFindFontFile(const std::string& family, int weight) {
    if (!FcInit()) return {};
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Fontconfig has its own weight scale, so the OpenType weight is converted: 400 becomes 80 and
    // 700 becomes 200. The clamp keeps the input within the 1 to 1000 that OpenType defines.
    FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Both substitutions must run before FcFontMatch: the first applies the configured aliases,
    // the second fills in the properties the pattern leaves unset.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    std::string path;
    // The string returned here belongs to the match pattern, so it is copied into path before that
    // pattern is destroyed.
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return path;
}

namespace {

// Tallest size, in pixels, at which a GfxFont rasterizes; a taller font keeps this raster size and
// has its quads enlarged by rasterScale.
constexpr int kMaxRasterHeight = 128;

// Field order and size must agree with the vertex format and stride DrawText passes: position,
// diffuse colour, one texture coordinate pair.
struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Converts UTF-16 to code points so that each element stands for one glyph lookup. A negative
// length means the text is null-terminated; a null pointer gives an empty string.
std::u32string Decode(const char16_t* text, int length) {
    std::u32string out;
    if (!text) return out;
    size_t n = length < 0 ? std::char_traits<char16_t>::length(text) : size_t(length);
    for (size_t i = 0; i < n; ++i) {
        char32_t c = text[i];
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without
        // its partner, including one cut off by length, passes through unchanged.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace

// On success the caller owns *out and must delete it; on every failure *out stays null. The font
// keeps the device pointer and draws through it later.
HResult GfxFont::Create(GfxDevice* device, int height, int weight, const std::string& faceName,
                        GfxFont** out) {
    *out = nullptr;
    if (!device || height <= 0) return kFail;
    std::string path = GfxFindFontFile(faceName, weight);
    if (path.empty()) {
        std::fprintf(stderr, "font %s: not found\n", faceName.c_str());
        return kFail;
    }
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) return kFail;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face)) {
        FT_Done_FreeType(lib);
        std::fprintf(stderr, "font %s: cannot open %s\n", faceName.c_str(), path.c_str());
        return kFail;
    }
    // A height of 200 rasterizes at 128 with a scale of 1.5625 and counts as smooth; a height of
    // 20 rasterizes at 20 with a scale of 1.
    const int raster = std::min(height, kMaxRasterHeight);
    FT_Size_RequestRec req = {};
    // A cell request fits ascender plus descender into the height, not the em square. FreeType
    // takes sizes in 1/64 pixel, hence the shift; if the face refuses the request, the em size is
    // set instead.
    req.type = FT_SIZE_REQUEST_TYPE_CELL;
    req.height = FT_Long(raster) << 6;
    if (FT_Request_Size(face, &req)) FT_Set_Pixel_Sizes(face, 0, FT_UInt(raster));
    auto* f = new GfxFont;
    f->device = device;
    f->library = lib;
    f->face = face;
    f->file = path;
    f->height = height;
    f->rasterScale = float(height) / float(raster);
    f->smooth = raster < height;
    f->atlasSize = f->smooth ? 2048 : 1024;
    f->ascender = int(float(face->size->metrics.ascender >> 6) * f->rasterScale);
    // Metrics are in raster pixels and need the scale to reach drawn size. Lines are spaced by at
    // least the requested height, even if the face reports less.
    f->lineHeight = std::max(height, int(float(face->size->metrics.height >> 6) * f->rasterScale));
    const int side = f->atlasSize;
    f->atlasPixels.assign(size_t(side) * side, 0);
    if (Failed(device->CreateTexture(side, side, f->smooth ? 0 : 1, Pool::Managed, &f->atlas))) {
        // The face and library already belong to f, so deleting it closes both.
        delete f;
        return kFail;
    }
    f->atlasDirty = true;
    *out = f;
    return kOk;
}

GfxFont::~GfxFont() {
    delete atlas;
    // The face must go before the library, because FT_Done_FreeType also destroys any faces still
    // open in it.
    if (face) FT_Done_Face(static_cast<FT_Face>(face));
    if (library) FT_Done_FreeType(static_cast<FT_Library>(library));
}

// Returns the cached glyph or rasterizes it into the atlas. Sizes and offsets are in raster
// pixels, not yet scaled. Don't hold the pointer across another call: one that restarts the atlas
// clears the map it points into.
const GfxFont::Glyph* GfxFont::GetGlyph(char32_t c) {
    auto it = glyphs.find(c);
    if (it != glyphs.end()) return &it->second;
    FT_Face f = static_cast<FT_Face>(face);
    Glyph g;
    // A failed load is cached as well, so the same character is not tried again on each use.
    if (FT_Load_Char(f, c, FT_LOAD_RENDER) == 0) {
        FT_Bitmap& bm = f->glyph->bitmap;
        g.w = int(bm.width);
        g.h = int(bm.rows);
        g.left = f->glyph->bitmap_left;
        g.top = f->glyph->bitmap_top;
        g.advance = int(f->glyph->advance.x >> 6);
        // The size limit guarantees a fit on a fresh row: in a 1024 atlas the widest accepted
        // glyph is 1021, and 1 + 1021 + 2 is exactly 1024. The same sum holds for height after a
        // restart.
        if (g.w > 0 && g.h > 0 && g.w < atlasSize - 2 && g.h < atlasSize - 2) {
            // A gap of two texels keeps filtered neighbours apart.
            if (penX + g.w + 2 > atlasSize) {
                penX = 1;
                // The row advances by its tallest glyph, so shorter neighbours leave unused space
                // below them but nothing overlaps.
                penY += rowHeight + 2;
                rowHeight = 0;
            }
            if (penY + g.h + 2 > atlasSize) {
                // A full atlas starts over; the glyphs in use come back on demand.
                glyphs.clear();
                std::fill(atlasPixels.begin(), atlasPixels.end(), uint8_t(0));
                penX = penY = 1;
                rowHeight = 0;
            }
            g.x = penX;
            g.y = penY;
            for (int y = 0; y < g.h; ++y)
                for (int x = 0; x < g.w; ++x)
                    atlasPixels[size_t(g.y + y) * atlasSize + g.x + x] =
                        bm.buffer[y * bm.pitch + x];
            penX += g.w + 2;
            rowHeight = std::max(rowHeight, g.h);
            atlasDirty = true;
        } else {
            // Blank glyphs such as the space, and those too large for the atlas, take no room and
            // draw nothing, yet keep their advance so the text after them stays in place.
            g.w = g.h = 0;
        }
    }
    return &glyphs.emplace(c, g).first->second;
}

// Index 0 is FreeType's missing glyph. GetGlyph would still draw that glyph for an unmapped
// character, so callers wanting a fallback must ask here first.
bool GfxFont::HasGlyph(char32_t c) const {
    return FT_Get_Char_Index(static_cast<FT_Face>(face), c) != 0;
}

int GfxFont::Advance(char32_t c) {
    return int(float(GetGlyph(c)->advance) * rasterScale + 0.5f);
}

// Returns the height of all lines, whether or not anything is drawn. Layout and clipping work in
// rect's coordinates, before transform is applied.
int GfxFont::DrawText(const char16_t* text, int length, TextRect& rect, uint32_t format,
                      uint32_t colour, const Mat4* transform) {
    std::u32string s = Decode(text, length);
    // Break into lines.
    std::vector<std::u32string> lines;
    int width = rect.right - rect.left;
    std::u32string line;
    auto lineWidth = [&](const std::u32string& l) {
        int w = 0;
        for (char32_t c : l) w += Advance(c);
        return w;
    };
    // Running one step past the end flushes the last line through the same branch as a newline.
    // Empty text therefore gives one empty line, and "a\n" gives two.
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || (s[i] == U'\n' && !(format & kTextSingleLine))) {
            if (!line.empty() && line.back() == U'\r') line.pop_back();
            lines.push_back(line);
            line.clear();
            continue;
        }
        char32_t c = s[i] == U'\n' ? U' ' : s[i];
        line.push_back(c);
        // Wrapping cuts at the last space and drops it. If eight equal advances fit, "one two t"
        // overflows at the ninth, emits "one two" and carries "t" on. A word without a space
        // before it runs past the width, and a leading space never produces an empty line.
        if ((format & kTextWordBreak) && !(format & kTextSingleLine) && lineWidth(line) > width) {
            size_t space = line.find_last_of(U' ');
            if (space != std::u32string::npos && space > 0) {
                lines.push_back(line.substr(0, space));
                line = line.substr(space + 1);
            }
        }
    }
    int total = int(lines.size()) * lineHeight;
    // Measuring keeps the top left corner, moves the right and bottom edges to fit, and returns
    // before any device call.
    if (format & kTextCalcRect) {
        int widest = 0;
        for (const auto& l : lines) widest = std::max(widest, lineWidth(l));
        rect.right = rect.left + widest;
        rect.bottom = rect.top + total;
        return total;
    }
    int y = rect.top;
    if (format & kTextVCenter)
        y = rect.top + (rect.bottom - rect.top - total) / 2;
    else if (format & kTextBottom)
        y = rect.bottom - total;

    std::vector<Vertex> verts;
    const float inv = 1.0f / float(atlasSize), k = rasterScale;
    for (const auto& l : lines) {
        int x = rect.left;
        int lw = lineWidth(l);
        // Centring wins over right alignment if both flags are set. A line of 40 in a width of 100
        // starts 30 in; one wider than the rect starts left of it.
        if (format & kTextCenter)
            x = rect.left + (width - lw) / 2;
        else if (format & kTextRight)
            x = rect.right - lw;
        for (char32_t c : l) {
            const Glyph* g = GetGlyph(c);
            if (g->w > 0) {
                // FreeType measures top upwards from the baseline, which lies at y + ascender,
                // while y here grows downwards, hence the subtraction.
                float x0 = float(x) + float(g->left) * k,
                      y0 = float(y + ascender) - float(g->top) * k;
                float x1 = x0 + float(g->w) * k, y1 = y0 + float(g->h) * k;
                // Clipping drops glyphs lying wholly outside the rect; one that straddles an edge
                // is drawn in full.
                bool clipped = !(format & kTextNoClip) && (x1 <= rect.left || x0 >= rect.right ||
                                                           y1 <= rect.top || y0 >= rect.bottom);
                if (!clipped) {
                    // Texture coordinates use the unscaled raster size while positions use the
                    // scaled one: 32 texels at scale 1.5625 cover 50 units.
                    float u0 = g->x * inv, v0 = g->y * inv, u1 = (g->x + g->w) * inv,
                          v1 = (g->y + g->h) * inv;
                    Vertex q[6] = {{x0, y0, 0, colour, u0, v0}, {x1, y0, 0, colour, u1, v0},
                                   {x1, y1, 0, colour, u1, v1}, {x0, y0, 0, colour, u0, v0},
                                   {x1, y1, 0, colour, u1, v1}, {x0, y1, 0, colour, u0, v1}};
                    verts.insert(verts.end(), q, q + 6);
                }
            }
            x += Advance(c);
        }
        y += lineHeight;
    }
    // By now layout has requested every glyph of this text, so one upload covers all the
    // additions.
    if (atlasDirty) {
        atlas->UploadAlpha(atlasPixels.data(), atlasSize, atlasSize);
        atlasDirty = false;
    }
    if (verts.empty()) return total;

    // Draw with the fixed-function path, leaving the device as it was.
    static const RS kStates[] = {RS::ZEnable,          RS::ZWriteEnable,    RS::CullMode,
                                 RS::AlphaBlendEnable, RS::SrcBlend,        RS::DestBlend,
                                 RS::BlendOp,          RS::AlphaTestEnable, RS::FogEnable,
                                 RS::StencilEnable,    RS::ColorWriteEnable};
    // Entries pair with kStates by index. A render state newly set below must also be added to
    // that table, or it will leak into later drawing.
    uint32_t saved[std::size(kStates)];
    for (size_t i = 0; i < std::size(kStates); ++i) saved[i] = device->GetRenderState(kStates[i]);
    Mat4 world = device->GetTransform(TS::World), view = device->GetTransform(TS::View),
         proj = device->GetTransform(TS::Projection);
    GfxTexture* tex0 = device->GetTexture(0);
    unsigned program = device->ActiveProgram();
    uint32_t filters[3] = {device->GetSamplerState(0, SS::MinFilter),
                           device->GetSamplerState(0, SS::MagFilter),
                           device->GetSamplerState(0, SS::MipFilter)};

    device->SetRenderState(RS::ZEnable, 0);
    device->SetRenderState(RS::ZWriteEnable, 0);
    device->SetRenderState(RS::CullMode, uint32_t(Cull::None));
    device->SetRenderState(RS::AlphaBlendEnable, 1);
    device->SetRenderState(RS::SrcBlend, uint32_t(Blend::SrcAlpha));
    device->SetRenderState(RS::DestBlend, uint32_t(Blend::InvSrcAlpha));
    device->SetRenderState(RS::BlendOp, uint32_t(BlendOp::Add));
    device->SetRenderState(RS::AlphaTestEnable, 0);
    device->SetRenderState(RS::FogEnable, 0);
    device->SetRenderState(RS::StencilEnable, 0);
    device->SetRenderState(RS::ColorWriteEnable, 0xF);
    // Glyphs drawn at raster size map texel to pixel and stay sharp with point sampling; enlarged
    // ones need filtering.
    const Filter filter = smooth ? Filter::Linear : Filter::Point;
    device->SetSamplerState(0, SS::MinFilter, uint32_t(filter));
    device->SetSamplerState(0, SS::MagFilter, uint32_t(filter));
    device->SetSamplerState(0, SS::MipFilter, uint32_t(smooth ? Filter::Linear : Filter::None));
    const bool texTransform = device->TextureTransformEnabled();
    const StageOp stageOp = device->GetStageOp();
    device->SetTextureTransformEnabled(false);
    // The caller's transform serves as the world matrix, so it acts in pixel coordinates: the
    // projection below puts (0, 0) at the top left with y running down.
    device->SetTransform(TS::World, transform ? *transform : Mat4{});
    device->SetTransform(TS::View, Mat4{});
    device->SetTransform(TS::Projection, MatrixOrthoOffCenterLH(0, float(device->Width()),
                                                                float(device->Height()), 0, 0, 1));
    device->SetTexture(0, atlas);
    device->SetStageOp(StageOp::Modulate);
    const unsigned lean = GfxSpriteProgram(device, StageOp::Modulate);
    device->SetProgram(lean);
    // The direct bind applies when a program was returned; with zero, the draw relies on the
    // texture and stage operation set on the device above.
    if (lean) device->BindTextureUnit(0, atlas, false, 0);
    device->SetFVF(kFvfXyz | kFvfDiffuse | kFvfTex1);
    device->DrawPrimitiveUP(Primitive::TriangleList, uint32_t(verts.size() / 3), verts.data(),
                            sizeof(Vertex));

    for (size_t i = 0; i < std::size(kStates); ++i) device->SetRenderState(kStates[i], saved[i]);
    device->SetSamplerState(0, SS::MinFilter, filters[0]);
    device->SetSamplerState(0, SS::MagFilter, filters[1]);
    device->SetSamplerState(0, SS::MipFilter, filters[2]);
    device->SetTransform(TS::World, world);
    device->SetTransform(TS::View, view);
    device->SetTransform(TS::Projection, proj);
    device->SetTexture(0, tex0);
    device->SetProgram(program);
    device->SetTextureTransformEnabled(texTransform);
    device->SetStageOp(stageOp);
    return total;
}

// Renders one line into an 8-bit coverage buffer sized to its ink. Newlines are not treated
// specially. Since out is reset first, a false return leaves it in its default state.
bool GfxRasterizeText(const std::u32string& text, const std::string& family, int weight, int height,
                      int tracking, TextCoverage& out) {
    out = TextCoverage{};
    const std::string path = GfxFindFontFile(family, weight);
    if (path.empty() || height <= 0) return false;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face)) {
        FT_Done_FreeType(lib);
        return false;
    }
    // This sets the em size, whereas GfxFont::Create requests a cell height, so the same number
    // can give differently sized glyphs in the two paths.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(height));
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int descender = int(-face->size->metrics.descender >> 6);
    // Two passes: measure, then draw into the measured box.
    int origin = 0;
    // Both passes run the same pen arithmetic, so the box measured in the first fits what the
    // second draws.
    for (int pass = 0; pass < 2; ++pass) {
        int pen = 0, left = 0, right = 0;
        FT_UInt previous = 0;
        for (char32_t c : text) {
            const FT_UInt index = FT_Get_Char_Index(face, c);
            // Kerning needs a known left neighbour; index 0, meaning the start of the text or a
            // missing glyph, skips it.
            if (previous && FT_HAS_KERNING(face)) {
                FT_Vector k;
                FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k);
                pen += int(k.x >> 6);
            }
            previous = index;
            if (FT_Load_Glyph(face, index, FT_LOAD_RENDER)) continue;
            const FT_GlyphSlot g = face->glyph;
            const int x0 = pen + g->bitmap_left;
            left = std::min(left, x0);
            right = std::max(right, x0 + int(g->bitmap.width));
            if (pass == 1) {
                for (unsigned y = 0; y < g->bitmap.rows; ++y) {
                    // Rows above the ascender or below the descender are dropped, because the
                    // buffer height comes from the face metrics and not from the glyphs.
                    const int ty = out.baseline - g->bitmap_top + int(y);
                    if (ty < 0 || ty >= out.height) continue;
                    for (unsigned x = 0; x < g->bitmap.width; ++x) {
                        const int tx = x0 - origin + int(x);
                        if (tx < 0 || tx >= out.width) continue;
                        uint8_t& p = out.pixels[size_t(ty) * out.width + tx];
                        // Kerning or tight tracking can overlap glyphs; keeping the larger
                        // coverage stops a later glyph's empty pixels from erasing an earlier one.
                        p = std::max(p, g->bitmap.buffer[y * g->bitmap.pitch + x]);
                    }
                }
            }
            // Tracking follows the last glyph too, but the width is taken from the bitmaps, so it
            // adds no margin at the end.
            pen += int(g->advance.x >> 6) + tracking;
        }
        if (pass == 0) {
            // With left at -2 and right at 50 the width is 52, and subtracting the origin of -2
            // puts the first pixel in column 0. Empty text still gets one column.
            out.width = std::max(1, right - left);
            out.height = ascender + descender;
            out.baseline = ascender;
            out.pixels.assign(size_t(out.width) * out.height, 0);
            origin = left;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return true;
}
