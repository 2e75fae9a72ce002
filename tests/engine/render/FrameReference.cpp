/*
 * Stores frames as PNG files and reads them back as packed ARGB, with alpha forced to opaque in
 * both directions.
 */
#include "engine/render/FrameReference.h"

#include <cstdlib>

#include "makedata/Image.h"
#include "TestSupport.h"
#include "platform/fs/Path.h"
#include "platform/gfx/ImageFile.h"

bool RecordingFrames() {
    // Only the variable's presence counts, so a value of 0 records too.
    return std::getenv("KESTRUNE_RECORD_FRAMES") != nullptr;
}

std::string ReferencePath(const char* name) {
    return std::string(KESTRUNE_TEST_FRAMES) + "/" + name + ".png";
}

bool WriteReference(const char* name, const std::vector<uint32_t>& px, int w, int h) {
    Image img(w, h);
    // px must hold no more than w * h pixels; 0xFF102030 is stored as {16, 32, 48, 255}.
    for (size_t i = 0; i < px.size(); ++i)
        img.pixels[i] = {uint8_t(px[i] >> 16), uint8_t(px[i] >> 8), uint8_t(px[i]), 255};
    return WritePng(KESTRUNE_TEST_FRAMES, std::string(name) + ".png", img);
}

bool ReadReference(const char* name, std::vector<uint32_t>& px, int w, int h) {
    std::vector<uint8_t> bytes = ReadBytes(ReferencePath(name));
    DecodedImage img;
    std::string error;
    // Every rejection returns before px is resized, so the caller's vector stays as it was.
    if (bytes.empty() ||
        !ImageDecode(bytes.data(), bytes.size(), 4096, img, error) || img.info.width != w ||
        img.info.height != h || img.SurfaceCount() != 1)
        return false;
    const uint8_t* p = img.Surface(0);
    px.resize(size_t(w) * h);
    for (size_t i = 0; i < px.size(); ++i, p += 4)
        px[i] = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    return true;
}
