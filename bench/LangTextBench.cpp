// Text lookups run every frame on some screens; this shows what one costs on the real file.
#include "makedata/MakeData.h"
#include "ui/Text.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Runs in a folder holding the generated language file.
struct LangFolder {
    LangFolder() {
        char pattern[] = "/tmp/langbench.XXXXXX";
        if (!::mkdtemp(pattern) || ::chdir(pattern) != 0 || !WriteLang(".")) return;
        // An hour old, as an installed file is: its parse is then trusted by its identity.
        timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec -= 3600;
        times[1] = times[0];
        ::utimensat(AT_FDCWD, "lang.ini", times, 0);
    }
};

void BM_GetMenuText(benchmark::State& state) {
    static LangFolder folder;
    for (auto _ : state) benchmark::DoNotOptimize(GetMenuText(u"MW_WEAPON19", nullptr));
}
BENCHMARK(BM_GetMenuText);

void BM_GetKeyText(benchmark::State& state) {
    static LangFolder folder;
    for (auto _ : state) benchmark::DoNotOptimize(GetKeyText(u"JOY_AXIS8_M", nullptr));
}
BENCHMARK(BM_GetKeyText);

}  // namespace
