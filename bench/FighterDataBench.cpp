// What the fighters' data costs: generating it (time and bytes written) and loading one
// fighter, skeleton and model, with our reader.
#include "engine/render/AnimMesh.h"
#include "makedata/MakeData.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// mkdtemp fills in the name inside the string's own buffer. An empty string means that no folder
// was made.
std::string TempFolder(const char* name) {
    std::string pattern = std::string("/tmp/") + name + ".XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// Adds up regular files only; the folders' own sizes are not counted.
double TreeBytes(const std::string& dir) {
    double bytes = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) bytes += double(e.file_size());
    return bytes;
}

void BM_GenerateFighterData(benchmark::State& state) {
    std::string dir = TempFolder("fighterdata");
    double bytes = 0;
    for (auto _ : state) {
        bool ok = WriteSkeleton(dir) && WriteFighterModels(dir) && WritePortraits(dir) &&
                  WriteWeapons(dir);
        if (!ok) state.SkipWithError("writing failed");
        // Walking the tree is not part of generating it, so the clock stops here. The iterations
        // share one folder, and bytes holds the tree's size after the latest pass, not a sum over
        // passes.
        state.PauseTiming();
        bytes = TreeBytes(dir);
        state.ResumeTiming();
    }
    state.counters["MB written"] = bytes / 1e6;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GenerateFighterData)->Unit(benchmark::kMillisecond)->Iterations(3);

// A fighter constructed at the first match: the skeleton with every set, then its model.
void BM_LoadFighter(benchmark::State& state) {
    // The library may call this function several times while it looks for an iteration count; the
    // static makes the data once for all those calls.
    static std::string dir = [] {
        std::string d = TempFolder("fighterload");
        WriteSkeleton(d);
        WriteFighterModels(d);
        return d;
    }();
    // The model's path is relative, so the loop runs inside the data folder and the old one is
    // restored at the end.
    char previous[4096];
    if (!::getcwd(previous, sizeof previous) || ::chdir(dir.c_str()) != 0) {
        state.SkipWithError("no folder");
        return;
    }
    for (auto _ : state) {
        // A new object in each pass starts with nothing loaded. Its destruction falls inside the
        // timed loop too.
        CAnimMesh mesh;
        if (!Succeeded(mesh.LoadModel("meshes\\Fighters\\kibol\\kibol.x", false)))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(mesh.visibleRoot);
    }
    if (::chdir(previous) != 0) state.SkipWithError("cannot return");
}
BENCHMARK(BM_LoadFighter)->Unit(benchmark::kMillisecond);

}  // namespace
