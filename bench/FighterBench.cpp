// Two fighters stepped as the arena steps them (animation, body, capsules, combos and hits)
// beside the physics step alone, and one fighter's skinning palettes per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "Fighter/Fighter.h"
#include "Fighter/SkeletonFixture.h"
#include "engine/physics/PhysWorld.h"
#include "game/GameSettings.h"
#include "game/World.h"
#include "platform/sys/Sys.h"
#include "platform/xfile/XScene.h"

namespace {

// A skinned model of every fighter bone, a few thousand vertices, as a visible model is.
XSceneData DenseModel() {
    // A name's position here is its bone index in the weighting loop below.
    const char* frames[] = {"Bip01_Head",      "Bip01_Neck",       "Bip01_Spine1",
                            "Bip01_Spine",     "Bip01_Pelvis",     "Bip01_L_Thigh",
                            "Bip01_R_Thigh",   "Bip01_L_Calf",     "Bip01_R_Calf",
                            "Bip01_L_Foot",    "Bip01_R_Foot",     "Bip01_L_Toe0",
                            "Bip01_R_Toe0",    "Bip01_L_UpperArm", "Bip01_R_UpperArm",
                            "Bip01_L_ForeArm", "Bip01_R_ForeArm",  "Bip01_L_Hand",
                            "Bip01_R_Hand",    "Bip01_L_Clavicle", "Bip01_R_Clavicle"};
    XMeshData m;
    m.name = "body";
    m.hasSkin = true;
    m.bones.resize(std::size(frames));
    for (size_t b = 0; b < std::size(frames); ++b) {
        m.bones[b].name = frames[b];
        // With identity offsets the vertices are taken as they stand in each bone's own space.
        m.bones[b].offset = MatrixIdentity();
    }
    // 1500 separate triangles give 4500 vertices, none of them shared, laid out 40 to a row:
    // triangle 85 starts at x 5, y 2.
    for (uint32_t i = 0; i < 1500; ++i) {
        uint32_t v = uint32_t(m.positions.size());
        float x = float(i % 40), y = float(i / 40);
        m.positions.insert(m.positions.end(), {{x, y, 0}, {x + 1, y, 0}, {x, y + 1, 0}});
        m.indices.insert(m.indices.end(), {v, v + 1, v + 2});
        m.faceAttributes.push_back(0);
        for (uint32_t k = 0; k < 3; ++k) {
            // Each vertex hangs on two bones seven places apart, so the two are never the same
            // one, and the weights 0.6 and 0.4 add up to 1. For i = 20 and k = 2 the bones are 22
            // % 21 = 1 and 29 % 21 = 8. One triangle touches six bones, and the sets shift with i,
            // which spreads the mesh over many bone combinations.
            size_t a = (i + k) % std::size(frames), b = (i + k + 7) % std::size(frames);
            m.bones[a].vertices.push_back(v + k);
            m.bones[a].weights.push_back(0.6f);
            m.bones[b].vertices.push_back(v + k);
            m.bones[b].weights.push_back(0.4f);
        }
    }
    XSceneData s;
    XFrameData f;
    f.name = "Body";
    f.meshes.push_back(m);
    s.frames.push_back(f);
    return s;
}

struct Arena {
    // An early return leaves ok false and both fighters null, so a benchmark must test ok before
    // it touches them. The destructor copes with the half-built state.
    Arena() {
        char pattern[] = "/tmp/kestrune-bench-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "";
        // An empty previous marks the old folder as unknown, and the destructor then does not try
        // to go back.
        if (getcwd(previous, sizeof previous) == nullptr) previous[0] = 0;
        // The fixture is written relative to the current folder, so the chdir has to succeed
        // first.
        if (dir.empty() || chdir(dir.c_str()) != 0 || !WriteFighterFixture()) return;
        XSaveScene("meshes\\Fighters\\skin\\skin.x", DenseModel(), true);
        PhysicsInit();
        // A fixed seed gives the runs the same sequence of random numbers.
        GameSeed(3);
        g_GameSettings.phase = 3;
        // The same 0.01 s that the benchmarks pass to Move and Step.
        g_PhysicsStep = 0.01;
        g_World.physics = new CPhysWorld;
        f1 = std::make_unique<CFighter>(ControllerPlayer1, 0, 0.5f, 0.5f);
        f2 = std::make_unique<CFighter>(ControllerComputer, 1, 0.5f, 0.5f);
        f1->SetOpponent(f2.get());
        f2->SetOpponent(f1.get());
        // Health this large keeps the trading from ending the fight, however many iterations the
        // library picks.
        f1->health = f2->health = 1e9f;
        f1->SetPosition(-0.5f, 0, 0);
        f2->SetPosition(0.5f, 0, 0);
        ok = f1->IsLoaded() && f2->IsLoaded();
    }
    // The fighters are destroyed while the physics world they were built in still exists. The
    // process then leaves the temporary folder before removing it; if it cannot return, the folder
    // stays.
    ~Arena() {
        f1.reset();
        f2.reset();
        delete g_World.physics;
        g_World.physics = nullptr;
        if (previous[0] && chdir(previous) != 0) return;
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }
    // The fighters keep trading punches and kicks.
    void Trade(int n) {
        // Both fighters get a new move on call 0 and then on each 25th call, a quarter of a second
        // at 0.01 s a step. At n = 50 the first takes entry 2, move 42, and the second entry (2 +
        // 3) % 6 = 5, move 20. The shift of three keeps them on different entries.
        static const MoveId kMoves[] = {29, 36, 42, 46, 18, 20};
        if (n % 25 == 0) {
            f1->SetMove(kMoves[(n / 25) % 6]);
            f2->SetMove(kMoves[(n / 25 + 3) % 6]);
        }
    }
    std::string dir;
    char previous[4096] = {};
    std::unique_ptr<CFighter> f1, f2;
    bool ok = false;
};

// Both fighters move before the physics step and again after it, the second time with zero time,
// so one iteration carries 0.01 s of fight.
void BM_TwoFightersStep(benchmark::State& state) {
    Arena a;
    if (!a.ok) {
        state.SkipWithError("fighters did not load");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        a.Trade(n++);
        a.f1->Move(0.01, false);
        a.f2->Move(0.01, false);
        g_World.physics->Step(0.01);
        a.f1->Move(0.0, true);
        a.f2->Move(0.0, true);
    }
    // kIsRate divides the count by the measured time when the result is reported.
    state.counters["steps/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TwoFightersStep)->Unit(benchmark::kMicrosecond);

// The same loop, timing only the physics step: the ratio of the two is the fighters' share.
void BM_PhysicsStepBesideFighters(benchmark::State& state) {
    Arena a;
    if (!a.ok) {
        state.SkipWithError("fighters did not load");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        // The fighters still have to move, or the physics step would work on a different scene
        // from the loop above; only their time is left out.
        state.PauseTiming();
        a.Trade(n++);
        a.f1->Move(0.01, false);
        a.f2->Move(0.01, false);
        state.ResumeTiming();
        g_World.physics->Step(0.01);
        state.PauseTiming();
        a.f1->Move(0.0, true);
        a.f2->Move(0.0, true);
        state.ResumeTiming();
    }
    state.counters["steps/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PhysicsStepBesideFighters)->Unit(benchmark::kMicrosecond);

// The skinning work of one fighter's frame on the processor: the skeleton's matrices and
// every bone combination's palette.
void BM_SkinningPerFighterFrame(benchmark::State& state) {
    Arena a;
    if (!a.ok) {
        state.SkipWithError("fighters did not load");
        return;
    }
    CFighter& f = *a.f1;
    auto* c = static_cast<AnimMeshContainer*>(f.visibleRoot->meshContainer);
    if (!c || !c->boneCombinations) {
        state.SkipWithError("no skinned container");
        return;
    }
    for (auto _ : state) {
        f.Update(1.0 / 60);
        // DoNotOptimize uses each palette, so the compiler cannot drop the work that makes it.
        for (const XBoneCombination& combination : *c->boneCombinations)
            benchmark::DoNotOptimize(f.ComputePalette(c, combination));
    }
    state.counters["combinations"] = double(c->boneCombinationCount);
}
BENCHMARK(BM_SkinningPerFighterFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
