/*
 * Converts arena files between raw bytes and the tables of an ArenaFile. Reading copies the
 * header, then each table by its count and offset, then checks the numbers and repairs texts and
 * particle counts; the result reaches the caller only when everything has passed. Writing appends
 * the tables behind a reserved header and fills that in last, once the offsets are known.
 */
#include "game/ArenaFile.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/fs/Path.h"

static_assert(std::endian::native == std::endian::little, "arena records are read in place");

namespace {

bool Finite(const float* v, int n, float limit) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]) || std::fabs(v[i]) > limit) return false;
    return true;
}

template <class T>
bool ReadTable(const uint8_t* data, size_t size, int32_t count, uint32_t offset,
               std::vector<T>& out) {
    out.clear();
    // A zero or negative count is an empty table, and its offset is not looked at.
    if (count <= 0) return true;
    // Summed in 64 bits: offset 0xFFFFFFF0 plus one 296-byte record would wrap to 280 in 32 bits
    // and seem to fit.
    uint64_t end = uint64_t(offset) + uint64_t(count) * sizeof(T);
    if (end > size) return false;
    out.resize(size_t(count));
    // Copying works for any offset, also one that is not aligned for T.
    std::memcpy(out.data(), data + offset, size_t(count) * sizeof(T));
    return true;
}

template <class T>
bool ReadOne(const uint8_t* data, size_t size, uint32_t offset, T& out) {
    if (uint64_t(offset) + sizeof(T) > size) return false;
    std::memcpy(&out, data + offset, sizeof(T));
    return true;
}

bool ObjectSound(const ArenaObjectRecord& o) {
    // Reads five consecutive floats from mu on, so this check depends on the field order of the
    // record.
    return Finite(o.position, 3, kArenaMaxCoordinate) && Finite(o.orientation, 4, 1e3f) &&
           Finite(o.scale, 3, 1e3f) && Finite(&o.mass, 1, 1e6f) && Finite(&o.mu, 5, 1e9f);
}

bool ShapeSound(const ArenaShapeRecord& s) {
    return Finite(s.position, 3, kArenaMaxCoordinate) && Finite(s.size, 3, kArenaMaxCoordinate) &&
           Finite(s.angles, 3, 1e3f);
}

bool JointSound(const ArenaJointRecord& j) {
    return Finite(j.anchor, 3, kArenaMaxCoordinate) && Finite(j.axis1, 3, 1e3f) &&
           Finite(j.axis2, 3, 1e3f);
}

int32_t ClampCount(int32_t n) {
    // -5 becomes 0 and 5000 becomes 4096; odd counts do not reject the file.
    return n < 0 ? 0 : n > kArenaMaxParticles ? kArenaMaxParticles : n;
}

template <class T>
uint32_t Place(std::vector<uint8_t>& bytes, const T* records, size_t count) {
    // Taken before the insert, so it is where the first record will start.
    uint32_t offset = uint32_t(bytes.size());
    const uint8_t* p = reinterpret_cast<const uint8_t*>(records);
    bytes.insert(bytes.end(), p, p + count * sizeof(T));
    return offset;
}

}  // namespace

HResult ReadArenaFile(const uint8_t* data, size_t size, ArenaFile& out) {
    // Emptied up front, so every failure below leaves out empty.
    out = ArenaFile{};
    ArenaHeader h;
    if (!data || !ReadOne(data, size, 0, h)) return kFail;
    ArenaFile a;
    bool ok = ReadTable(data, size, h.objectCount, h.objectOffset, a.objects) &&
              ReadTable(data, size, h.shapeCount, h.shapeOffset, a.shapes) &&
              ReadTable(data, size, h.jointCount, h.jointOffset, a.joints) &&
              ReadTable(data, size, h.emitterCount, h.emitterOffset, a.emitters) &&
              ReadTable(data, size, h.soundCount, h.soundOffset, a.sounds) &&
              ReadOne(data, size, h.fogOffset, a.fog);
    a.lightPresent = h.lightPresent != 0;
    // The light's offset matters only when the flag is set, whereas the fog record is required in
    // every file.
    if (ok && a.lightPresent) ok = ReadOne(data, size, h.lightOffset, a.light);
    if (!ok) return kFail;
    for (ArenaObjectRecord& o : a.objects) {
        if (!ObjectSound(o)) return kFail;
        // Ends the text inside its field even if the file filled all of it.
        o.meshPath[sizeof o.meshPath - 1] = 0;
    }
    for (const ArenaShapeRecord& s : a.shapes)
        if (!ShapeSound(s)) return kFail;
    for (const ArenaJointRecord& j : a.joints)
        if (!JointSound(j)) return kFail;
    for (ArenaEmitterRecord& e : a.emitters) {
        e.texture[sizeof e.texture - 1] = 0;
        e.movingCount = ClampCount(e.movingCount);
        e.fixedCount = ClampCount(e.fixedCount);
    }
    for (ArenaSoundRecord& s : a.sounds) s.path[sizeof s.path - 1] = 0;
    out = std::move(a);
    return kOk;
}

HResult ReadArenaFile(const char* path, ArenaFile& out) {
    out = ArenaFile{};
    if (!path) return kFail;
    // Read-only: the data folder need not be writable.
    FILE* f = FsOpen(path, FileKind::Arena);
    if (!f) return kFail;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
        // Stops one buffer past the limit at most, so a huge file does not fill memory. Exactly 64
        // MiB is still accepted.
        if (bytes.size() > kArenaMaxFileSize) break;
    }
    // Asked before fclose, after which f is no longer valid. A read error and the end of the file
    // both end the loop.
    bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError || bytes.size() > kArenaMaxFileSize) return kFail;
    return ReadArenaFile(bytes.data(), bytes.size(), out);
}

std::vector<uint8_t> WriteArenaFile(const ArenaFile& a) {
    // Reserves the header's 152 bytes, so the first table starts at offset 152.
    std::vector<uint8_t> bytes(sizeof(ArenaHeader), 0);
    ArenaHeader h{};
    h.objectCount = int32_t(a.objects.size());
    h.objectOffset = Place(bytes, a.objects.data(), a.objects.size());
    h.shapeCount = int32_t(a.shapes.size());
    h.shapeOffset = Place(bytes, a.shapes.data(), a.shapes.size());
    h.jointCount = int32_t(a.joints.size());
    h.jointOffset = Place(bytes, a.joints.data(), a.joints.size());
    h.lightPresent = a.lightPresent ? 1 : 0;
    // Without a light nothing is appended; the offset is stored but the reader skips it.
    h.lightOffset = Place(bytes, &a.light, a.lightPresent ? 1 : 0);
    h.emitterCount = int32_t(a.emitters.size());
    h.emitterOffset = Place(bytes, a.emitters.data(), a.emitters.size());
    h.soundCount = int32_t(a.sounds.size());
    h.soundOffset = Place(bytes, a.sounds.data(), a.sounds.size());
    h.fogOffset = Place(bytes, &a.fog, 1);
    std::memcpy(bytes.data(), &h, sizeof h);
    return bytes;
}
