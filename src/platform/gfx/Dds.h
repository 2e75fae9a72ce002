#pragma once
// Our DDS reader: DXT1, DXT3, DXT5 and uncompressed bit-mask formats (RGB, RGBA, luminance,
// alpha), mip chains and cube maps, decoded to RGBA8. Headers are checked against the data:
// a file whose header promises more than it holds is refused.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DdsImage {
    int width = 0, height = 0, levels = 0;
    bool cube = false;
    // faces x levels RGBA8 images, face-major: surfaces[face * levels + level].
    std::vector<std::vector<uint8_t>> surfaces;
};

constexpr int kDdsMaxSize = 16384;

// The number of levels of a full mip chain down to 1 x 1.
int DdsFullChain(int width, int height);

bool DdsIsDds(const uint8_t* data, size_t size);
// Reads only the header; false when it is not a usable DDS file.
bool DdsReadInfo(const uint8_t* data, size_t size, int& width, int& height, int& levels, bool& cube,
                 std::string& error);
bool DdsDecode(const uint8_t* data, size_t size, DdsImage& out, std::string& error);

// A DXT file's blocks as stored, for drivers that sample them compressed. DXT2 and DXT4 read
// as 3 and 5, as the decoder takes them.
struct DdsBlocks {
    int width = 0, height = 0, levels = 0;
    bool cube = false;
    int dxt = 0;  // 1, 3 or 5
    struct Surface {
        const uint8_t* data;  // into the file's bytes
        size_t size;
    };
    std::vector<Surface> surfaces;  // face-major, as in DdsImage
};
// False for files that are not block-compressed, or that DdsDecode would refuse.
bool DdsReadBlocks(const uint8_t* data, size_t size, DdsBlocks& out, std::string& error);

// For the data tools and tests: an uncompressed A8R8G8B8 file of faces (1 or 6) x levels
// images given as RGBA8, face-major as in DdsImage.
std::vector<uint8_t> DdsEncodeArgb(const DdsImage& image);
// A DXT1, DXT3 or DXT5 file (fourcc 1, 3 or 5) of one 2D image with its mip chain.
std::vector<uint8_t> DdsEncodeDxt(const std::vector<std::vector<uint8_t>>& levels, int width,
                                  int height, int dxt);
