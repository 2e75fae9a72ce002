// Physics steps per second of an arena-sized scene: a floor mesh, twenty props and two
// fighters' capsules and body parts.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <vector>

#include "../tests/engine/physics/PhysicsTestUtil.h"
#include "Fighter/FighterBody.h"
#include "game/World.h"

namespace {

// Where a standing fighter's parts are held (the sizes are the body's own): height, side.
struct BodyPartShape {
    int kind;
    Vec3 size;
    float height;
    float side;
};
// Step moves the body's parts[i] with entry i of this table, so the entries must keep the order of
// CFighterBody's parts and may not outnumber them. Paired limbs stand next to each other and
// differ only in the sign of side.
constexpr BodyPartShape kParts[] = {
    {PhysShapeCapsule, {0.12f, 0.062f, 0}, 1.7f, 0},
    {PhysShapeCapsule, {0.056f, 0.124f, 0}, 1.6f, 0},
    {PhysShapeCapsule, {0.12f, 0.158f, 0}, 1.4f, 0},
    {PhysShapeCapsule, {0.1f, 0.116f, 0}, 1.2f, 0},
    {PhysShapeCapsule, {0.126f, 0.142f, 0}, 1.05f, 0},
    {PhysShapeCapsule, {0.108f, 0.46f, 0}, 0.8f, 0.1f},
    {PhysShapeCapsule, {0.108f, 0.46f, 0}, 0.8f, -0.1f},
    {PhysShapeCapsule, {0.09f, 0.478f, 0}, 0.35f, 0.1f},
    {PhysShapeCapsule, {0.09f, 0.478f, 0}, 0.35f, -0.1f},
    {PhysShapeBox, {0.108f, 0.156f, 0.228f}, 0.08f, 0.12f},
    {PhysShapeBox, {0.108f, 0.156f, 0.228f}, 0.08f, -0.12f},
    {PhysShapeBox, {0.112f, 0.142f, 0.08f}, 0.05f, 0.12f},
    {PhysShapeBox, {0.112f, 0.142f, 0.08f}, 0.05f, -0.12f},
    {PhysShapeCapsule, {0.076f, 0.268f, 0}, 1.4f, 0.3f},
    {PhysShapeCapsule, {0.076f, 0.268f, 0}, 1.4f, -0.3f},
    {PhysShapeCapsule, {0.06f, 0.3f, 0}, 1.1f, 0.35f},
    {PhysShapeCapsule, {0.06f, 0.3f, 0}, 1.1f, -0.35f},
    {PhysShapeSphere, {0.088f, 0, 0}, 0.85f, 0.35f},
    {PhysShapeSphere, {0.088f, 0, 0}, 0.85f, -0.35f},
    {PhysShapeCapsule, {0.092f, 0.216f, 0}, 1.5f, 0.12f},
    {PhysShapeCapsule, {0.092f, 0.216f, 0}, 1.5f, -0.12f},
};

// The constructor builds the whole arena once and Step then moves it on by one tick. The hooks and
// meshes are declared before the world, so they are made first and outlive the world that was
// given the meshes.
struct Scene {
    FakeMeshHooks fakeHooks;
    Scene() {
        // Kept equal to the 0.01 that Step passes to the world.
        g_PhysicsStep = 0.01;
        floorMesh = FakeMesh::Grid(40, 24, 0);
        world = std::make_unique<CPhysWorld>();
        // The floor gets no shape records, only its mesh. Its id is 1 and the props count from 10,
        // so no ids clash.
        world->AddObject(MakeObjectRecord(1, {}, true), floorMesh.Get(), nullptr, 0);
        for (int i = 0; i < 20; ++i) {
            uint32_t id = 10 + i;
            // Five columns by four rows, 4 apart, at three heights. For i = 7 that is column 2,
            // row 1: x = -8 + 8 = 0, y = 0.6 + 0.3 = 0.9, z = -6 + 4 = -2.
            Vec3 pos{-8.0f + 4.0f * (i % 5), 0.6f + 0.3f * (i % 3), -6.0f + 4.0f * (i / 5)};
            std::vector<ArenaShapeRecord> shapes;
            if (i % 3 == 0) {  // a cart: a box on two wheels
                shapes = {MakeShape(id, PhysShapeBox, {0, 0.2f, 0}, {1.2f, 0.4f, 0.8f}),
                          MakeShape(id, PhysShapeCapsule, {0, -0.1f, 0.45f}, {0.15f, 1, 0}),
                          MakeShape(id, PhysShapeCapsule, {0, -0.1f, -0.45f}, {0.15f, 1, 0})};
            } else if (i % 3 == 1) {
                shapes = {MakeShape(id, PhysShapeBox, {}, {0.8f, 0.8f, 0.8f})};
            } else {
                shapes = {MakeShape(id, PhysShapeCapsule, {}, {0.3f, 0.8f, 0}, {1.57f, 0, 0})};
            }
            ArenaObjectRecord rec = MakeObjectRecord(id, pos, false);
            rec.mass = 20;
            CPhysObject* o = world->AddObject(rec, propMesh.Get(), shapes.data(),
                                              static_cast<int>(shapes.size()));
            // ODE leaves disabled bodies out of a step, so a prop that was not enabled would cost
            // almost nothing.
            dBodyEnable(o->body);
        }
        for (int f = 0; f < 2; ++f) {
            bodies[f] = std::make_unique<CFighterBody>(world->world, world->space, 12 + 8 * f, 1);
            // The world gets a plain pointer; the body itself stays owned by this scene.
            world->fighterBodies[f] = bodies[f].get();
        }
    }
    ~Scene() {
        // The bodies were built in the world's own ODE world and space, so they have to go before
        // it does.
        for (auto& b : bodies) b.reset();
        world.reset();
    }
    // The fighters walk toward each other and back, their parts driven kinematically.
    void Step(int n) {
        float t = n * 0.01f;
        for (int f = 0; f < 2; ++f) {
            // The distance from the middle swings between 0.75 and 2.25, so the two come within
            // 1.5 of each other but never cross. A full swing takes about 628 steps.
            float x = (f == 0 ? -1.5f : 1.5f) * (1.0f + 0.5f * std::sin(t));
            Mat4 ground = MatrixRotationY(f == 0 ? 0 : kPi) * MatrixTranslation(x, 0, 2);
            world->colliders[f]->PlaceFirst(ground);
            world->colliders[f]->PlaceSecond(ground);
            for (size_t i = 0; i < std::size(kParts); ++i) {
                const BodyPartShape& p = kParts[i];
                // The part's offset comes first in the product and so turns with the fighter: a
                // side of 0.1 lands at x + 0.1 for the first and at x - 0.1 for the second, who is
                // turned half round.
                bodies[f]->parts[i]->SetTransform(MatrixTranslation(p.side, p.height, 0) * ground,
                                                  0);
            }
        }
        world->Step(0.01);
    }

    FakeMesh floorMesh, propMesh;
    std::unique_ptr<CPhysWorld> world;
    std::unique_ptr<CFighterBody> bodies[2];
};

// The scene is built outside the timed loop. The step number n drives the motion and, divided by
// the measured time, also gives the rate.
void BM_PhysicsStep(benchmark::State& state) {
    PhysicsInit();
    Scene scene;
    int n = 0;
    for (auto _ : state) scene.Step(n++);
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// What one match's physics world costs to create: its time, and the heap it holds.
void BM_WorldCreation(benchmark::State& state) {
    PhysicsInit();
    double heldMiB = 0;
    for (auto _ : state) {
        // glibc counts large blocks that it maps directly in hblkhd and not in uordblks, so only
        // the sum shows everything the world holds. The world dies at the end of each pass, so its
        // destruction is timed too and the next pass starts without it.
        const size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
        auto world = std::make_unique<CPhysWorld>();
        heldMiB = double(mallinfo2().uordblks + mallinfo2().hblkhd - before) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize(world.get());
    }
    state.counters["held MiB"] = heldMiB;
}
BENCHMARK(BM_WorldCreation)->Unit(benchmark::kMillisecond);

}  // namespace
