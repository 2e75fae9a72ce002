#include "makedata/MakeData.h"

#include <cstdio>

#include <cstring>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--fuzz-seeds") == 0)
        return WriteFuzzSeeds(argv[2]) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: makedata DIR | makedata --fuzz-seeds DIR\n");
        return 2;
    }
    return WriteDataTree(argv[1]) ? 0 : 1;
}
