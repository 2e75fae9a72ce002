// Whole fights through the shell and its real camera: in each arena of the generated data tree
// a seeded match of the computer against the computer, from the loading to the game's end (one
// round to win), at 1024 x 768, with the default settings and with the cheapest ones. Every
// frame is timed; each arena's run also times a bare clear-and-present loop on the same device
// first.
// The game's clock moves 16 ms a frame whatever a frame takes and each fight is seeded afresh,
// so each run plays the same fight, whatever ran before it in the process.
// Run with SDL_VIDEODRIVER=offscreen; --benchmark_filter=BM_Fight/3/ picks one arena.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Config.h"
#include "MatchFixture.h"
#include "Rules.h"
#include "engine/render/Render.h"
#include "game/GameSettings.h"
#include "game/World.h"
#include "kestrune.h"
#include "makedata/MakeData.h"
#include "platform/sys/Sys.h"

namespace {

uint32_t g_now = 0;
uint32_t ReadClock() {
    return g_now;
}

const std::string& DataTree() {
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/fightbenchXXXXXX";
        const char* made = mkdtemp(tmpl);
        // The fight starts from the menus: the intro is not timed here, and with the clock
        // standing still until the match it would never end.
        if (made && WriteDataTree(made) && unlink((std::string(made) + "/lg.iva").c_str()) == 0)
            dir = made;
    }
    return dir;
}

double CpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// The settings before the shell starts, saved where it reads them.
void ApplySettings(bool cheapest) {
    SetDefaultConfig();
    if (cheapest) {
        g_VideoSettings.worldTextureQuality = 3;
        g_VideoSettings.fighterTextureQuality = 3;
        g_VideoSettings.shadowTextureQuality = 2;
        g_VideoSettings.dynamicShadows = 0;
        g_VideoSettings.textureFilter = FilterBilinear;
    }
    SaveConfig();
}

void BM_Fight(benchmark::State& state) {
    const int32_t location = int32_t(state.range(0));
    const bool cheapest = state.range(1) != 0;
    const std::string& tree = DataTree();
    if (tree.empty() || chdir(tree.c_str()) != 0) return state.SkipWithError("no data tree");
    SysSetMessageBoxesShown(false);
    g_now = 300000;
    SysSetClock(&ReadClock);
    ApplySettings(cheapest);
    int exitCode = 0;
    if (!ShellStartup(exitCode)) {
        ShellShutdown();
        return state.SkipWithError("the shell does not start");
    }
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    std::vector<double> frames, bare;
    // The main thread's CPU, and the whole process's (a software rasterizer's threads too).
    double cpu = 0, processCpu = 0;
    for (auto _ : state) {
        // The bare loop on the device the fight draws on.
        for (int i = 0; i < 300; ++i) {
            Clock::time_point t0 = Clock::now();
            ClearAndPresent();
            bare.push_back(ms(Clock::now() - t0));
        }
        // One round to win, on the short health the whole-match test plays with.
        SetUpComputerMatch(location, 1);
        g_GameSettings.p1Health = g_GameSettings.p2Health = 25;
        SeedMatch(uint32_t(4100 + location));
        StartGame();
        if (g_GameState != StateInMatch) return state.SkipWithError("the match does not load");
        HandFighter1ToComputer();
        // Half an hour of game time at most.
        while (g_GameState == StateInMatch && g_GameSettings.phase != PhaseFinished &&
               frames.size() < 112500) {
            g_now += 16;
            const double c0 = CpuMs(CLOCK_THREAD_CPUTIME_ID), p0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
            Clock::time_point t0 = Clock::now();
            if (!ShellRunFrame()) break;
            frames.push_back(ms(Clock::now() - t0));
            cpu += CpuMs(CLOCK_THREAD_CPUTIME_ID) - c0;
            processCpu += CpuMs(CLOCK_PROCESS_CPUTIME_ID) - p0;
        }
    }
    const int32_t rounds = g_GameSettings.round;
    ShellShutdown();
    SysSetClock(nullptr);
    const double n = double(std::max<size_t>(frames.size(), 1));
    state.counters["frames"] = double(frames.size());
    state.counters["rounds"] = rounds;
    state.counters["median_ms"] = Percentile(frames, 0.5);
    state.counters["p99_ms"] = Percentile(frames, 0.99);
    state.counters["worst_ms"] = Percentile(frames, 1.0);
    state.counters["main_cpu_ms"] = cpu / n;
    state.counters["all_cpu_ms"] = processCpu / n;
    state.counters["bare_median_ms"] = Percentile(bare, 0.5);
    state.SetLabel(std::string(kLocationNames[location]) +
                   (cheapest ? ", cheapest" : ", defaults"));
}
BENCHMARK(BM_Fight)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kLocationCount - 1, 1), {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
