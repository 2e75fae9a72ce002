#pragma once
// Where a texture's pixels can show at all: cell by cell, whether any texel has some alpha and
// whether every texel is opaque. 2D drawing uses it to leave out the parts of an image that
// alpha blending would not change, and what an opaque image hides.
#include <cstdint>
#include <vector>

class GfxTexture;

class GfxCoverage {
public:
    // From RGBA8 rows, top row first; `cell` texels square per cell.
    void Build(const uint8_t* rgba, int width, int height, int cell);
    // Reads the texture's top level back; false (and empty) when it cannot.
    bool Measure(GfxTexture* texture, int cell);
    void Clear();
    bool Empty() const { return width == 0; }

    // The texels [x0, x1) x [y0, y1), rounded out to whole cells. A rectangle reaching past the
    // edges is folded back as a repeating texture samples it, or clamped to the edge texels
    // along an axis that does not wrap.
    bool AnyVisible(int x0, int y0, int x1, int y1, bool wrapU, bool wrapV) const;
    bool AllOpaque(int x0, int y0, int x1, int y1, bool wrapU, bool wrapV) const;

    int width = 0, height = 0;

private:
    enum Kind { kVisible, kOpaque };
    // Cells with the property in the cell rectangle [c0, c1) x [r0, r1).
    int Count(Kind kind, int c0, int r0, int c1, int r1) const;
    // Calls f on the texel rectangles inside the texture that make up the folded rectangle;
    // stops and returns false as soon as f does.
    template <class F>
    bool ForEachPiece(int x0, int y0, int x1, int y1, bool wrapU, bool wrapV, F f) const;

    int cell = 1, columns = 0, rows = 0;
    // Summed-area tables, (columns + 1) x (rows + 1) each.
    std::vector<int> visibleSums, opaqueSums;
};
