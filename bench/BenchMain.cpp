// The benchmarks' entry. Some of them leave a match, the menus and the graphics device up for
// the next; once all have run, those go as the game's own exit lets them go, before the
// process ends and while the drivers that hold them are still loaded.
#include <benchmark/benchmark.h>

#include "kestrune.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShellReleaseAll();
    return 0;
}
