// Culling cost: the camera's box test over an arena's worth of mesh boxes, seen from the
// resting view of the fight.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/render/Render.h"
#include "game/Camera.h"

namespace {

void BM_IsBoxVisible(benchmark::State& state) {
    CCamera camera;
    camera.SetAspect(4.0f / 3.0f);
    g_matView = MatrixLookAtLH({0, 2.3f, -4.82f}, {0, 1, 0}, {0, 1, 0});
    camera.UpdateProjection();
    camera.UpdateFrustum();
    // A 40 x 40 m yard of crates, walls and lamp posts, most of it outside the view.
    struct Box {
        float lo[3], hi[3];
    };
    std::vector<Box> boxes;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            float x = -20 + 2.0f * i, z = -20 + 2.0f * j, h = 0.5f + (i * 7 + j) % 5;
            boxes.push_back({{x, 0, z}, {x + 0.4f + (j % 3), h, z + 0.4f + (i % 2)}});
        }
    int seen = 0;
    for (auto _ : state)
        for (const Box& b : boxes) seen += camera.IsBoxVisible(b.lo, b.hi);
    benchmark::DoNotOptimize(seen);
    state.SetItemsProcessed(state.iterations() * int64_t(boxes.size()));
}
BENCHMARK(BM_IsBoxVisible);

}  // namespace
