/*
 * Turns RIFF WAVE bytes into a format and a span of samples, and builds such bytes from samples.
 * CWaveSource::Open reads the whole file into its image vector and gives it to ParseWave, which
 * walks the chunks and returns a pointer into that same vector. The samples therefore last only
 * until Close or the next Open. MakeWaveImage goes the other way, with one format chunk and one
 * data chunk that ParseWave can read back.
 */
#include "platform/audio/WaveFile.h"

#include "platform/fs/Path.h"

#include <cstring>

namespace {

uint32_t Le32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

}  // namespace

bool ParseWave(const uint8_t* image, size_t size, WaveFormat& format, const uint8_t*& data,
               size_t& dataSize) {
    if (!image || size < 12 || std::memcmp(image, "RIFF", 4) != 0 ||
        std::memcmp(image + 8, "WAVE", 4) != 0)
        return false;
    // The RIFF length may not claim more than the file holds.
    const uint64_t riffEnd = uint64_t(Le32(image + 4)) + 8;
    // The sum is made in 64 bits, so a huge claimed length cannot wrap round to a small end. Bytes
    // after riffEnd are ignored.
    if (riffEnd > size || riffEnd < 12) return false;
    bool haveFormat = false;
    data = nullptr;
    dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= riffEnd) {
        const uint8_t* chunk = image + pos;
        const uint64_t length = Le32(chunk + 4);
        if (pos + 8 + length > riffEnd) return false;
        const uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) return false;
            format.formatTag = Le16(body);
            format.channels = Le16(body + 2);
            format.samplesPerSec = Le32(body + 4);
            format.avgBytesPerSec = Le32(body + 8);
            format.blockAlign = Le16(body + 12);
            format.bitsPerSample = Le16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !data) {
            data = body;
            dataSize = size_t(length);
        }
        // A length of 5 moves pos by 14: 8 of header, 5 of body, 1 of padding.
        pos += 8 + size_t(length) + (length & 1);  // chunks are padded to even lengths
    }
    if (!haveFormat || !data) return false;
    if (format.channels == 0 || format.blockAlign == 0 || format.samplesPerSec == 0) return false;
    // Keeps whole blocks: 1003 bytes with a blockAlign of 4 become 1000.
    dataSize -= dataSize % format.blockAlign;
    return true;
}

HResult CWaveSource::Open(const std::string& path) {
    // Drops the pointers into the old image before it is refilled.
    Close();
    if (!FsReadFile(path, image, FileKind::Sound)) return kFail;
    if (!ParseWave(image.data(), image.size(), format, data, dataSize)) {
        Close();
        return kFail;
    }
    open = true;
    return kOk;
}

void CWaveSource::Close() {
    image.clear();
    image.shrink_to_fit();
    data = nullptr;
    dataSize = 0;
    open = false;
}

std::vector<uint8_t> MakeWaveImage(const WaveFormat& f, const void* data, size_t size) {
    std::vector<uint8_t> out;
    out.reserve(44 + size + 1);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // 36 is what follows this field before the samples: 4 for WAVE, 24 for the format chunk, 8 for
    // the data header.
    Put32(out, uint32_t(36 + size + (size & 1)));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, f.formatTag);
    Put16(out, f.channels);
    Put32(out, f.samplesPerSec);
    Put32(out, f.avgBytesPerSec);
    Put16(out, f.blockAlign);
    Put16(out, f.bitsPerSample);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, uint32_t(size));
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
    if (size & 1) out.push_back(0);
    return out;
}
