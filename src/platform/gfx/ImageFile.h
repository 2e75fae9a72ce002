#pragma once
// Image files decoded to RGBA8: DDS (see Dds.h), JPEG and PNG, the format taken from the
// content; the game's files use no other. The header is read first: a size beyond maxSide, or
// beyond what the file's bytes can hold for its format, is refused before any pixel is
// decoded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ImageFileInfo {
    int width = 0, height = 0, levels = 1;
    bool cube = false;
};

struct DecodedImage {
    ImageFileInfo info;
    // faces x levels RGBA8 images, face-major: Surface(face * levels + level).
    const uint8_t* Surface(size_t index) const;
    size_t SurfaceCount() const;

    std::vector<std::vector<uint8_t>> surfaces;
};

bool ImageReadInfo(const uint8_t* data, size_t size, int maxSide, ImageFileInfo& out,
                   std::string& error);
bool ImageDecode(const uint8_t* data, size_t size, int maxSide, DecodedImage& out,
                 std::string& error);
