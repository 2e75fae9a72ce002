#include "makedata/MakeData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--sheet") == 0)
        return WriteFighterSheets(argv[2]) && WriteWeaponSheet(argv[2]) ? 0 : 1;
    if ((argc == 6 || argc == 7) && std::strcmp(argv[1], "--shot") == 0)
        return WriteMenuShot(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]),
                             argc == 7 ? argv[6] : "");
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: makedata DIR\n       makedata --sheet DIR\n"
                     "       makedata --shot DIR OUT.png WIDTH HEIGHT [SCREEN]\n");
        return 2;
    }
    return WriteDataTree(argv[1]) ? 0 : 1;
}
