// The DDS reader: the header alone, then the whole file.
#include "platform/gfx/Dds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int width = 0, height = 0, levels = 0;
    bool cube = false;
    std::string error;
    DdsIsDds(data, size);
    DdsReadInfo(data, size, width, height, levels, cube, error);
    DdsImage image;
    if (DdsDecode(data, size, image, error)) {
        size_t faces = image.cube ? 6 : 1;
        if (image.surfaces.size() != faces * size_t(image.levels)) abort();
    }
    return 0;
}
