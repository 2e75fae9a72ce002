/*
 * Picks one generator from the argument count and flag, runs it, and turns its outcome into the
 * exit status: 2 for bad usage, 1 for a failed write.
 */
#include "makedata/MakeData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--sheet") == 0)
        return WriteFighterSheets(argv[2]) && WriteWeaponSheet(argv[2]) &&
                       WriteLoadingSheets(argv[2])
                   ? 0
                   : 1;
    if (argc == 3 && std::strcmp(argv[1], "--fuzz-seeds") == 0)
        return WriteFuzzSeeds(argv[2]) ? 0 : 1;
    // The program name counts, so four operands give argc 6 and SCREEN makes it 7. The result is
    // returned unconverted, unlike the bool-style writers.
    if ((argc == 6 || argc == 7) && std::strcmp(argv[1], "--shot") == 0)
        return WriteMenuShot(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]),
                             argc == 7 ? argv[6] : "");
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--shots") == 0)) {
        std::fprintf(stderr,
                     "usage: makedata DIR [--shots SHOTDIR]\n"
                     "       makedata --sheet DIR\n"
                     "       makedata --shot DIR OUT.png WIDTH HEIGHT [SCREEN]\n"
                     "       makedata --fuzz-seeds DIR\n");
        return 2;
    }
    if (!WriteDataTree(argv[1])) return 1;
    // Runs only after the tree is written, since it is handed that same directory.
    if (argc == 4 && !WriteArenaShots(argv[1], argv[3])) return 1;
    return 0;
}
