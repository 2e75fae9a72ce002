/*
 * Reduces a texture's alpha channel to a grid of cells and answers whether a texel rectangle has
 * something visible or is wholly opaque. Measure reads the pixels back from OpenGL and hands them
 * to Build, which fills two summed tables. A query folds its rectangle into pieces inside the
 * texture, and Count then answers for each piece from four table entries, whatever its size.
 */
#include "platform/gfx/Coverage.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/gfx/Device.h"

void GfxCoverage::Clear() {
    width = height = columns = rows = 0;
    visibleSums.clear();
    opaqueSums.clear();
}

void GfxCoverage::Build(const uint8_t* rgba, int w, int h, int cellSize) {
    Clear();
    if (!rgba || w <= 0 || h <= 0 || cellSize <= 0) return;
    width = w;
    height = h;
    cell = cellSize;
    // Rounded up so that leftover texels get a cell: 10 texels in cells of 4 make 3 columns, the
    // last 2 texels wide.
    columns = (w + cell - 1) / cell;
    rows = (h + cell - 1) / cell;
    // The start values suit the OR and the AND below: a cell is clear until a texel shows, and
    // opaque until one is not 255.
    std::vector<uint8_t> any(size_t(columns) * rows, 0), full(size_t(columns) * rows, 1);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = rgba + size_t(y) * w * 4;
        const size_t r = size_t(y / cell) * columns;
        for (int x = 0; x < w; ++x) {
            const uint8_t a = row[x * 4 + 3];
            const size_t c = r + size_t(x / cell);
            any[c] |= a != 0;
            full[c] &= a == 255;
        }
    }
    const size_t stride = size_t(columns) + 1;
    // The extra first row and column stay zero, so neither the sums below nor Count need a special
    // case at the edges.
    visibleSums.assign(stride * (rows + 1), 0);
    opaqueSums.assign(stride * (rows + 1), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const size_t i = (r + 1) * stride + c + 1, up = r * stride + c + 1;
            const size_t left = (r + 1) * stride + c, corner = r * stride + c;
            const size_t cellIndex = size_t(r) * columns + c;
            // The areas above and to the left both contain the corner area, so it is taken off
            // once.
            visibleSums[i] =
                any[cellIndex] + visibleSums[up] + visibleSums[left] - visibleSums[corner];
            opaqueSums[i] =
                full[cellIndex] + opaqueSums[up] + opaqueSums[left] - opaqueSums[corner];
        }
}

bool GfxCoverage::Measure(GfxTexture* texture, int cellSize) {
    Clear();
    if (!texture || texture->IsCube() || texture->Width() <= 0 || texture->Height() <= 0)
        return false;
    // Leave every binding as it was: the device and its caches never see this read.
    GLint unit = 0, bound = 0, pack = 4;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    std::vector<uint8_t> pixels(size_t(texture->Width()) * texture->Height() * 4);
    glBindTexture(GL_TEXTURE_2D, texture->GlName());
    // Rows must arrive without padding, as Build steps by exactly width * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    if (glGetError() != GL_NO_ERROR) return false;
    Build(pixels.data(), texture->Width(), texture->Height(), cellSize);
    return true;
}

int GfxCoverage::Count(Kind kind, int c0, int r0, int c1, int r1) const {
    const std::vector<int>& s = kind == kVisible ? visibleSums : opaqueSums;
    const size_t stride = size_t(columns) + 1;
    // Takes the strips above and to the left off the large area, then adds back their overlap,
    // which was removed twice. The bounds may equal columns and rows, since the tables have one
    // entry more.
    return s[r1 * stride + c1] - s[r0 * stride + c1] - s[r1 * stride + c0] + s[r0 * stride + c0];
}

// f is given half-open cell rectangles: starts round down and ends round up. With cells of 4,
// texels 3 to 9 become cells 0 to 3.
template <class F>
bool GfxCoverage::ForEachPiece(int x0, int y0, int x1, int y1, bool wrapU, bool wrapV, F f) const {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // One span per axis inside the texture, or two where it folds over an edge.
    auto spans = [](int a, int b, int size, bool wrap, int out[2][2]) {
        if (b - a >= size) {
            out[0][0] = 0;
            out[0][1] = size;
            return 1;
        }
        if (!wrap) {
            // A span wholly outside shrinks to the edge texel: with size 64, 70 to 80 becomes 63
            // to 64.
            out[0][0] = std::clamp(a, 0, size - 1);
            out[0][1] = std::clamp(b, out[0][0] + 1, size);
            return 1;
        }
        // The remainder of a negative number is negative, hence the second step. With size 64, -5
        // to 5 starts at 59 and ends at 69, giving 59 to 64 and 0 to 5.
        const int s = ((a % size) + size) % size, e = s + (b - a);
        if (e <= size) {
            out[0][0] = s;
            // An empty span still covers one texel.
            out[0][1] = std::max(e, s + 1);
            return 1;
        }
        out[0][0] = s;
        out[0][1] = size;
        out[1][0] = 0;
        out[1][1] = e - size;
        return 2;
    };
    int xs[2][2], ys[2][2];
    const int nx = spans(x0, x1, width, wrapU, xs), ny = spans(y0, y1, height, wrapV, ys);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            if (!f(xs[i][0] / cell, ys[j][0] / cell, (xs[i][1] + cell - 1) / cell,
                   (ys[j][1] + cell - 1) / cell))
                return false;
    return true;
}

bool GfxCoverage::AnyVisible(int x0, int y0, int x1, int y1, bool wrapU, bool wrapV) const {
    // With nothing measured the answer must not cause an image to be skipped, so it counts as
    // visible here and as not opaque in AllOpaque.
    if (Empty()) return true;
    // Visible unless every piece is clear.
    return !ForEachPiece(x0, y0, x1, y1, wrapU, wrapV, [this](int c0, int r0, int c1, int r1) {
        return Count(kVisible, c0, r0, c1, r1) == 0;
    });
}

bool GfxCoverage::AllOpaque(int x0, int y0, int x1, int y1, bool wrapU, bool wrapV) const {
    if (Empty()) return false;
    return ForEachPiece(x0, y0, x1, y1, wrapU, wrapV, [this](int c0, int r0, int c1, int r1) {
        // Opaque only if the count equals the number of cells in the piece; one lesser cell is
        // enough to fail.
        return Count(kOpaque, c0, r0, c1, r1) == (c1 - c0) * (r1 - r0);
    });
}
