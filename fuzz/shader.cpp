// The material lists of shaders\*.sha, read as the resource manager reads them.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "FuzzSupport.h"
#include "engine/render/ResourceManager.h"
#include "platform/sys/Sys.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SysSetMessageBoxesShown(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInputFile file("fuzz.sha", data, size);
    // The reader looks in shaders\ under the working folder: the input is the one file there.
    if (::mkdir("shaders", 0755) != 0 && errno != EEXIST) return 0;
    if (::rename("fuzz.sha", "shaders/fuzz.sha") != 0) return 0;
    CResourceManager manager;
    manager.LoadShaderDefs();
    ::rename("shaders/fuzz.sha", "fuzz.sha");
    return 0;
}
