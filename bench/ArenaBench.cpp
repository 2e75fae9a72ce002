// The arenas: load time of each, the world's fixed step on the busiest one beside ODE's own
// collide and quick step on the same scene, and the memory a loaded arena takes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Config.h"
#include "engine/physics/PhysWorld.h"
#include "game/World.h"
#include "makedata/MakeData.h"

namespace {

// The data tree, written once for the run; the benchmarks run inside it.
struct DataTree {
    // Writes the tree and enters it once. The && chain stops at the first writer that fails, so
    // the process changes folder only when the whole tree is on disk; otherwise ok stays false and
    // the benchmarks skip.
    DataTree() {
        // mkdtemp overwrites the XXXXXX in place, so this must be a writable array, and it holds
        // the real folder name afterwards.
        char pattern[] = "/tmp/kestrune-arenabench-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "";
        ok = !dir.empty() && WriteEngineTextures(dir) && WriteEffects(dir) && WriteArenas(dir) &&
             chdir(dir.c_str()) == 0;
        g_VideoSettings.dynamicObjects = 1;
        g_VideoSettings.arenaWeapons = 1;
    }
    std::string dir;
    bool ok = false;
};
// The static is built on the first call, so the data is written when the first benchmark asks for
// it and not at program start.
DataTree& Tree() {
    static DataTree tree;
    return tree;
}

// Returns 0 when the status file cannot be opened or has no VmRSS row.
long ResidentKb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    // atol skips the blanks after the six-character label and stops at the unit: "VmRSS:   5120
    // kB" gives 5120.
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
}

// ODE leaves disabled bodies out of a step, so a scene at rest would get cheaper as the loop runs.
// Waking the bodies before each step keeps the load the same.
void WakeAll(CPhysWorld* p) {
    for (CPhysObject* o = p->objectsHead; o; o = o->next)
        if (o->body) dBodyEnable(o->body);
}

void BM_LoadArena(benchmark::State& state) {
    if (!Tree().ok) return state.SkipWithError("no data tree");
    const char* file = kArenaFiles[state.range(0)];
    state.SetLabel(file);
    for (auto _ : state) {
        if (Failed(g_World.LoadArena(file))) return state.SkipWithError("does not load");
        g_World.Unload();
    }
}
BENCHMARK(BM_LoadArena)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_ArenaMemory(benchmark::State& state) {
    if (!Tree().ok) return state.SkipWithError("no data tree");
    const char* file = kArenaFiles[state.range(0)];
    state.SetLabel(file);
    long grown = 0;
    for (auto _ : state) {
        long before = ResidentKb();
        g_World.LoadArena(file);
        // The benchmark is held to one iteration because the allocator may keep freed pages, and a
        // second load would then show little growth.
        grown = ResidentKb() - before;
        g_World.Unload();
    }
    state.counters["loaded_kB"] = double(grown);
}
BENCHMARK(BM_ArenaMemory)->DenseRange(0, 7)->Iterations(1);

// The factory has the most props and joints.
struct Busiest {
    Busiest() {
        g_World.LoadArena(kArenaFiles[0]);
        // 300 steps of 0.01 s let the props settle for three simulated seconds before timing.
        for (int i = 0; i < 300; ++i) g_World.StepPhysics(0.01f);
    }
    ~Busiest() { g_World.Unload(); }
};

void BM_WorldStep(benchmark::State& state) {
    if (!Tree().ok) return state.SkipWithError("no data tree");
    Busiest scene;
    g_PhysicsAccumulator = 0;
    for (auto _ : state) {
        WakeAll(g_World.physics);
        g_World.StepPhysics(0.01f);
    }
}
BENCHMARK(BM_WorldStep)->Unit(benchmark::kMicrosecond);

void PlainContacts(void* data, dGeomID a, dGeomID b) {
    CPhysWorld* p = static_cast<CPhysWorld*>(data);
    dBodyID ba = dGeomGetBody(a), bb = dGeomGetBody(b);
    // Two geoms without bodies are both fixed, so a contact between them could move nothing.
    if (!ba && !bb) return;
    dContact c[16];
    // The last argument is the stride: the geom parts sit inside whole dContact records.
    int n = dCollide(a, b, 16, &c[0].geom, sizeof(dContact));
    for (int i = 0; i < n; ++i) {
        // ODE reads bounce, soft_erp and soft_cfm only when their mode bits are set.
        c[i].surface.mode = dContactBounce | dContactSoftERP | dContactSoftCFM;
        c[i].surface.mu = 80;
        c[i].surface.bounce = 0.1;
        c[i].surface.bounce_vel = 0.1;
        c[i].surface.soft_erp = 0.6;
        c[i].surface.soft_cfm = 0.001;
        dJointAttach(dJointCreateContact(p->world, p->contactGroup, &c[i]), ba, bb);
    }
}

void BM_OdeStepSameScene(benchmark::State& state) {
    if (!Tree().ok) return state.SkipWithError("no data tree");
    Busiest scene;
    CPhysWorld* p = g_World.physics;
    for (auto _ : state) {
        WakeAll(p);
        dSpaceCollide(p->space, p, PlainContacts);
        dWorldQuickStep(p->world, 0.01);
        // The contact joints serve one step only. Left in the group, they would be solved again
        // beside the next step's new ones.
        dJointGroupEmpty(p->contactGroup);
    }
}
BENCHMARK(BM_OdeStepSameScene)->Unit(benchmark::kMicrosecond);

}  // namespace
