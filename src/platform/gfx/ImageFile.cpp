#include "platform/gfx/ImageFile.h"

#include "platform/gfx/Dds.h"

#include <stb_image.h>

#include <climits>
#include <cstring>

namespace {

bool StartsWith(const uint8_t* data, size_t size, const char* magic) {
    size_t n = std::strlen(magic);
    return size >= n && std::memcmp(data, magic, n) == 0;
}

// The most pixels one byte of a file of this format can stand for: at least one bit per
// 8 x 8 block in a JPEG, deflate's 1032:1 over one-bit rows in a PNG, a 12-bit code per 4096
// pixels in a GIF, one-bit rows in a BMP, whole bytes in a PNM, and 128-pixel runs in the
// run-length formats (TGA and the rest).
uint64_t MaxPixelsPerByte(const uint8_t* data, size_t size) {
    if (StartsWith(data, size, "\xFF\xD8")) return 512;
    if (StartsWith(data, size, "\x89PNG")) return 8 * 1032;
    if (StartsWith(data, size, "GIF8")) return 4096 * 8 / 12 + 1;
    if (StartsWith(data, size, "BM")) return 8;
    if (StartsWith(data, size, "P5") || StartsWith(data, size, "P6")) return 1;
    return 128;
}

// Every chunk of a PNG lies inside the file: the image library grows its buffer to a chunk's
// stated length before it reads the chunk, so a damaged length would ask for gigabytes.
bool PngChunksFit(const uint8_t* data, size_t size) {
    size_t at = 8;
    while (at + 8 <= size) {
        uint64_t length = (uint64_t(data[at]) << 24) | (uint64_t(data[at + 1]) << 16) |
                          (uint64_t(data[at + 2]) << 8) | uint64_t(data[at + 3]);
        if (length + 12 > size - at) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += size_t(length) + 12;
    }
    return at == size;
}

const char* StbError(const char* otherwise) {
    const char* reason = stbi_failure_reason();
    return reason ? reason : otherwise;
}

}  // namespace

void DecodedImage::Free::operator()(uint8_t* p) const {
    stbi_image_free(p);
}

const uint8_t* DecodedImage::Surface(size_t index) const {
    if (pixels) return index == 0 ? pixels.get() : nullptr;
    return index < surfaces.size() ? surfaces[index].data() : nullptr;
}

size_t DecodedImage::SurfaceCount() const {
    return pixels ? 1 : surfaces.size();
}

bool ImageReadInfo(const uint8_t* data, size_t size, int maxSide, ImageFileInfo& out,
                   std::string& error) {
    out = {};
    if (!data || size == 0) {
        error = "empty file";
        return false;
    }
    if (DdsIsDds(data, size)) {
        if (!DdsReadInfo(data, size, out.width, out.height, out.levels, out.cube, error))
            return false;
    } else {
        int n = 0;
        if (StartsWith(data, size, "\x89PNG") && !PngChunksFit(data, size)) {
            error = "damaged PNG chunk";
            return false;
        }
        if (size > size_t(INT_MAX) ||
            !stbi_info_from_memory(data, int(size), &out.width, &out.height, &n)) {
            error = StbError("not an image");
            return false;
        }
        if (out.width > 0 && out.height > 0 &&
            uint64_t(out.width) * uint64_t(out.height) > MaxPixelsPerByte(data, size) * size) {
            error = "image larger than its file can hold";
            return false;
        }
    }
    if (out.width <= 0 || out.height <= 0 || out.width > maxSide || out.height > maxSide) {
        error = "image size out of range";
        return false;
    }
    return true;
}

bool ImageDecode(const uint8_t* data, size_t size, int maxSide, DecodedImage& out,
                 std::string& error) {
    out = {};
    ImageFileInfo info;
    if (!ImageReadInfo(data, size, maxSide, info, error)) return false;
    if (DdsIsDds(data, size)) {
        DdsImage dds;
        if (!DdsDecode(data, size, dds, error)) return false;
        out.info = {dds.width, dds.height, dds.levels, dds.cube};
        out.surfaces = std::move(dds.surfaces);
        return true;
    }
    int w = 0, h = 0, n = 0;
    uint8_t* px = stbi_load_from_memory(data, int(size), &w, &h, &n, 4);
    if (!px) {
        error = StbError("decode failed");
        return false;
    }
    out.pixels.reset(px);
    if (w != info.width || h != info.height) {
        out.pixels.reset();
        error = "image size changed while decoding";
        return false;
    }
    out.info = info;
    return true;
}
