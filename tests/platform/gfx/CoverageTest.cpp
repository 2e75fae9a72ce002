// Which texels of a picture can show: clear, partly covered and opaque cells, rectangles
// rounded out to cells and folded over the edges as the sampler reads them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/Coverage.h"

namespace {

// 12 x 8 texels in cells of 4: the left column of cells opaque, one texel with a little alpha
// in the middle cell of the top row, everything else clear.
std::vector<uint8_t> Picture() {
    const int w = 12, h = 8;
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 0);
    auto alpha = [&](int x, int y) -> uint8_t& { return rgba[(size_t(y) * w + x) * 4 + 3]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 4; ++x) alpha(x, y) = 255;
    alpha(6, 1) = 3;
    return rgba;
}

struct Query {
    const char* what;
    int x0, y0, x1, y1;
    bool wrapU, wrapV;
    bool visible, opaque;
};

class Coverage : public ::testing::TestWithParam<Query> {};

TEST_P(Coverage, AnswersForTheCellsARectangleTouches) {
    const Query& q = GetParam();
    GfxCoverage c;
    const std::vector<uint8_t> rgba = Picture();
    c.Build(rgba.data(), 12, 8, 4);
    EXPECT_EQ(c.AnyVisible(q.x0, q.y0, q.x1, q.y1, q.wrapU, q.wrapV), q.visible) << q.what;
    EXPECT_EQ(c.AllOpaque(q.x0, q.y0, q.x1, q.y1, q.wrapU, q.wrapV), q.opaque) << q.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, Coverage,
    ::testing::Values(
        Query{"the opaque column", 0, 0, 4, 8, true, true, true, true},
        Query{"inside the opaque column", 1, 2, 3, 5, true, true, true, true},
        Query{"the clear corner", 8, 4, 12, 8, true, true, false, false},
        Query{"one faint texel shows", 5, 0, 8, 4, true, true, true, false},
        Query{"a cell boundary rounds out", 4, 4, 9, 6, true, true, false, false},
        Query{"touching the opaque cells", 3, 4, 6, 6, true, true, true, false},
        Query{"past the right edge wraps to the left", 10, 4, 13, 6, true, true, true, false},
        Query{"past the right edge clamps", 10, 4, 13, 6, false, true, false, false},
        Query{"past the top wraps to the bottom", 8, -1, 12, 2, true, true, false, false},
        Query{"past the left edge wraps to the clear right", -1, 4, 2, 8, true, true, true, false},
        Query{"wider than the picture", -5, 0, 20, 8, true, true, true, false},
        Query{"given backwards", 12, 8, 8, 4, true, true, false, false}));

TEST(CoverageEmpty, NothingMeasuredMeansEverythingMayShowAndNothingIsOpaque) {
    GfxCoverage c;
    EXPECT_TRUE(c.Empty());
    EXPECT_TRUE(c.AnyVisible(0, 0, 4, 4, true, true));
    EXPECT_FALSE(c.AllOpaque(0, 0, 4, 4, true, true));
    const std::vector<uint8_t> rgba = Picture();
    c.Build(rgba.data(), 12, 8, 4);
    EXPECT_FALSE(c.Empty());
    c.Clear();
    EXPECT_TRUE(c.AnyVisible(8, 4, 12, 8, true, true));
}

TEST(CoverageEmpty, ASizeThatIsNoMultipleOfTheCellKeepsItsLastTexels) {
    // 5 x 3 texels, cells of 4: only the last column has alpha.
    std::vector<uint8_t> rgba(5 * 3 * 4, 0);
    for (int y = 0; y < 3; ++y) rgba[(size_t(y) * 5 + 4) * 4 + 3] = 255;
    GfxCoverage c;
    c.Build(rgba.data(), 5, 3, 4);
    EXPECT_TRUE(c.AnyVisible(4, 0, 5, 3, false, false));
    EXPECT_TRUE(c.AllOpaque(4, 0, 5, 3, false, false)) << "the partial cell holds only it";
    EXPECT_FALSE(c.AnyVisible(0, 0, 4, 3, false, false));
}

}  // namespace
