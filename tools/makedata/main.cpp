#include "makedata/MakeData.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makedata DIR\n");
        return 2;
    }
    return WriteDataTree(argv[1]) ? 0 : 1;
}
