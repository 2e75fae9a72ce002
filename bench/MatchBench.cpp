// A match of the computer against itself in a small yard: frames per second at 1024 x 768 with
// shadows on and off (beside the menu benchmarks' bare clear and present of the same size),
// simulated match seconds per wall second headless, the load time of each location, the peak
// memory of a match, and a soak of matches back to back. Run with SDL_VIDEODRIVER=offscreen.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "Config.h"
#include "Fighter/FighterAI.h"
#include "Load.h"
#include "MatchFixture.h"
#include "Rules.h"
#include "engine/input/Timer.h"
#include "engine/physics/PhysWorld.h"
#include "engine/render/Render.h"
#include "game/GameSettings.h"
#include "game/World.h"
#include "kestrune.h"
#include "platform/sys/Sys.h"
#include "platform/window/Window.h"
#include "profile/Profile.h"
#include "ui/MenuManager.h"

namespace {

// Each match here follows one path: WriteData or WithDevice prepares the process, StartMatch loads
// a quick game, Tick moves it on and EndMatch leaves it. Game time comes from a counter that Tick
// advances, so a match can run as fast as the machine allows. The data folder, the device and the
// menu manager are kept between benchmarks, so the first to need them builds them. The headless
// benchmarks call WriteData alone and never draw.
uint32_t g_benchClock = 1000000;
// Handed to SysSetClock. It gives the same value until the next Tick, however long a load or a
// frame takes in wall time.
uint32_t BenchClock() {
    return g_benchClock;
}

// Set only after the last step of WriteData, so a failed attempt is tried again from a new folder.
bool g_dataReady = false;

// mkdtemp fills in the X's of tmpl in place and returns a pointer into that local array, so dir
// must not outlive the call. The current folder stays changed afterwards.
bool WriteData() {
    if (g_dataReady) return true;
    char tmpl[] = "/tmp/matchbenchXXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir || !WriteMatchData(dir, true)) return false;
    // An arena for each location, since BM_LoadLocation goes through all of them.
    for (int l = 0; l < kLocationCount; ++l)
        if (!WriteYardArena(dir, l)) return false;
    if (chdir(dir) != 0) return false;
    SysSetClock(BenchClock);
    SysSetMessageBoxesShown(false);
    g_dataReady = true;
    return true;
}

// Creates only what is still null, so a device or menu manager left up by an earlier benchmark is
// reused as it is.
bool WithDevice() {
    if (!WriteData()) return false;
    if (!g_pDevice) {
        if (!PlatformInit()) return false;
        // The defaults come first; the size and windowed mode set below must stand when the window
        // and device are made.
        SetDefaultConfig();
        g_VideoSettings.width = 1024;
        g_VideoSettings.height = 768;
        g_VideoSettings.fullscreen = 0;
        g_hWnd = WindowCreate("bench", 1024, 768, false, MainWndProc);
        if (!g_hWnd || Failed(Init3D(g_hWnd))) return false;
    }
    if (!g_MenuManager) {
        g_MenuManager = new UIMenuManager;
        g_MenuManager->Init();
    }
    return true;
}

// A quick game at the location, fighter 1 handed to the computer as well.
bool StartMatch(int location, int roundsToWin, float health) {
    // A fresh list with one profile, so that nothing the previous match did to the profiles
    // carries over.
    g_Profiles = CProfileList();
    g_Profiles.AddProfile(u"Bench", 0);
    g_VideoSettings.dynamicObjects = 1;
    g_VideoSettings.arenaWeapons = 1;
    g_VideoSettings.fightersActive = 1;
    SetUpComputerMatch(location, roundsToWin);
    g_GameSettings.p1Health = g_GameSettings.p2Health = health;
    // Time left over from the last match would shift this one's first computer decisions and
    // physics steps.
    g_AIThinkClock = 0;
    g_PhysicsAccumulator = 0;
    g_Timer.Reset();
    StartGame();
    if (g_GameState != StateInMatch) return false;
    // Needs the fighters that StartGame loads, hence after the state check.
    HandFighter1ToComputer();
    return true;
}

// One 16 ms step, 62.5 to a game second. The clock must move before the timer reads it, and the
// timer before the world uses it. The state is tested after the update because that update may
// have left the match.
void Tick(bool render) {
    g_benchClock += 16;
    g_Timer.Update();
    g_World.Update();
    if (render && g_GameState == StateInMatch) RenderFrame();
}

// Does nothing if the match has already been left.
void EndMatch() {
    if (g_GameState == StateInMatch) ExitToMenu();
}

// The field must include its colon. For "VmRSS:" n is 6, so parsing starts at offset 7, past the
// separator; atol skips the padding and stops before "kB". A field that isn't found gives 0.
long StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
    return 0;
}

// Counts bytes in use, both in the heap and in blocks mapped on their own. Freed memory that the
// allocator still holds is left out.
double HeapMb() {
    struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

void BM_MatchFrame(benchmark::State& state) {
    if (!WithDevice()) {
        state.SkipWithError("no graphics device");
        return;
    }
    if (!StartMatch(LocationBudowa, 3, 100)) {
        state.SkipWithError("the match did not load");
        return;
    }
    g_VideoSettings.dynamicShadows = uint8_t(state.range(0));
    while (g_GameSettings.phase < PhaseFight) Tick(false);
    for (auto _ : state) Tick(true);
    g_pDevice->ReadPixel(0, 0);  // waits for the last frame
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(state.range(0) ? "match frame, shadows on" : "match frame, shadows off");
    EndMatch();
}
// With UseRealTime the fps rate is taken over wall time, not the main thread's CPU time.
BENCHMARK(BM_MatchFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MatchSimulatedSeconds(benchmark::State& state) {
    if (!WriteData()) {
        state.SkipWithError("no data");
        return;
    }
    // So many rounds and so much health keep the end of the match far away from the timed loop.
    if (!StartMatch(LocationBudowa, 1000, 100000)) {
        state.SkipWithError("the match did not load");
        return;
    }
    double simulated = 0;
    for (auto _ : state) {
        Tick(false);
        // Adds what the timer reports instead of a fixed 0.016, so the figure follows the time the
        // game itself was given.
        simulated += g_Timer.GetDelta();
    }
    state.counters["sim_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.SetLabel("headless: physics, fighters, computer, rules");
    EndMatch();
}
BENCHMARK(BM_MatchSimulatedSeconds)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Times StartMatch alone, without a single Tick. Leaving the match is kept off the clock, but has
// to happen before the next load.
void BM_LoadLocation(benchmark::State& state) {
    if (!WithDevice()) {
        state.SkipWithError("no graphics device");
        return;
    }
    for (auto _ : state) {
        if (!StartMatch(int(state.range(0)), 2, 40)) {
            state.SkipWithError("the match did not load");
            return;
        }
        state.PauseTiming();
        EndMatch();
        state.ResumeTiming();
    }
    state.SetLabel(std::string(kLocationNames[state.range(0)]) + ", the small yard arena");
}
BENCHMARK(BM_LoadLocation)
    ->DenseRange(0, kLocationCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One whole match, every 32nd frame drawn with shadows: what is resident once it has loaded,
// then the process's peak resident memory (the software renderer's own buffers included).
void BM_MatchPeakMemory(benchmark::State& state) {
    if (!WithDevice()) {
        state.SkipWithError("no graphics device");
        return;
    }
    // What the device, the driver and the menus hold before any match.
    state.counters["before_match_MB"] = double(StatusKb("VmRSS:")) / 1024.0;
    for (auto _ : state) {
        if (!StartMatch(LocationBudowa, 1, 20)) {
            state.SkipWithError("the match did not load");
            return;
        }
        state.counters["in_match_MB"] = double(StatusKb("VmRSS:")) / 1024.0;
        g_VideoSettings.dynamicShadows = 1;
        // At most 40000 steps, 640 s of game time, should nobody win. Steps 0, 32, 64 and so on
        // are drawn.
        for (int i = 0; i < 40000 && g_GameSettings.phase != PhaseFinished; ++i) Tick(i % 32 == 0);
        EndMatch();
    }
    // The kernel's high-water mark never falls while the process lives, so a bigger benchmark run
    // earlier shows up here too.
    state.counters["peak_MB"] = double(StatusKb("VmHWM:")) / 1024.0;
}
BENCHMARK(BM_MatchPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MatchSoak(benchmark::State& state) {
    if (!WriteData()) {
        state.SkipWithError("no data");
        return;
    }
    double first = 0, last = 0;
    int finished = 0;
    for (auto _ : state) {
        for (int m = 0; m < 100; ++m) {
            // The remainder walks through the playable locations again and again.
            if (!StartMatch(m % kPlayableLocationCount, 1, 20)) {
                state.SkipWithError("the match did not load");
                return;
            }
            // The match number as seed gives each match its own repeatable draws. It is set after
            // loading, so it doesn't govern anything drawn during the load.
            GameSeed(uint32_t(m));
            // The limit is 960 s of game time; a match that reaches it isn't counted as finished.
            for (int i = 0; i < 60000 && g_GameSettings.phase != PhaseFinished; ++i) Tick(false);
            // Read before EndMatch, while the phase is still that of this match.
            finished += g_GameSettings.phase == PhaseFinished;
            EndMatch();
            // Hands free heap pages back to the system, so that the resident size reported below
            // reflects memory still held.
            malloc_trim(0);
            // The baseline is taken after one whole match, so what the first one leaves allocated
            // isn't taken for growth: 50 MB first and 52 MB last would mean 2 MB gained over 99
            // matches.
            if (m == 0) first = HeapMb();
            last = HeapMb();
        }
    }
    state.counters["heap_MB_after_first"] = first;
    state.counters["heap_MB_after_last"] = last;
    state.counters["rss_MB"] = double(StatusKb("VmRSS:")) / 1024.0;
    state.counters["finished"] = finished;
    state.SetLabel("100 matches, computer against computer, headless");
}
// One iteration is already 100 matches, so the library must not pick a count itself.
BENCHMARK(BM_MatchSoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
