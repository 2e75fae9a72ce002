#include "makedata/MakeData.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--sheet") == 0)
        return WriteFighterSheets(argv[2]) && WriteWeaponSheet(argv[2]) &&
                       WriteLoadingSheets(argv[2])
                   ? 0
                   : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: makedata DIR\n       makedata --sheet DIR\n");
        return 2;
    }
    return WriteDataTree(argv[1]) ? 0 : 1;
}
