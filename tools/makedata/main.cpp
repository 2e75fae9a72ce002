#include "makedata/MakeData.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--shots") == 0)) {
        std::fprintf(stderr, "usage: makedata DIR [--shots SHOTDIR]\n");
        return 2;
    }
    if (!WriteDataTree(argv[1])) return 1;
    if (argc == 4 && !WriteArenaShots(argv[1], argv[3])) return 1;
    return 0;
}
