// The arena file: what the writer puts down the reader gets back, and damaged files are refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "TestSupport.h"
#include "game/ArenaFile.h"

namespace {

// Every record kind once, with values the reader keeps as they are.
ArenaFile SampleArena() {
    // The shape and the joint refer to ids 42 and 43, and the differing second id lets a test tell
    // the two object records apart. Objects and sounds come in pairs so that a wrong record size
    // shows up in the second one.
    ArenaFile a;
    ArenaObjectRecord o{};
    o.id = 42;
    o.position[0] = 1.5f;
    o.orientation[3] = 1;
    o.scale[0] = o.scale[1] = o.scale[2] = 1;
    std::strcpy(o.meshPath, "Meshes\\Dynamic\\skrzynka.x");
    o.mass = 12;
    o.mu = 3;
    o.muGiven = 1;
    o.weapon = 1;
    a.objects = {o, o};
    a.objects[1].id = 43;
    a.shapes = {{42, 1, {0, 0.5f, 0}, {1, 1, 1}, {0, 0.3f, 0}}};
    ArenaJointRecord j{};
    j.objectA = 42;
    j.objectB = 43;
    j.type = JointHinge2;
    j.anchor[1] = 0.4f;
    j.breakLimit = 900;
    j.breakable = 1;
    a.joints = {j};
    a.lightPresent = true;
    a.light.ambient[0] = 0.25f;
    a.light.vector[1] = -1;
    ArenaEmitterRecord e{};
    std::strcpy(e.texture, "Textures\\Particles\\smoke.png");
    e.life = 2;
    e.movingCount = 10;
    e.fixedCount = 2;
    a.emitters = {e};
    ArenaSoundRecord s;
    std::strcpy(s.path, "Sounds\\factory\\hum.ogg");
    s.volume = 0.7f;
    s.delayMax = 4000;
    a.sounds = {s, s};
    a.fog = {1, 40, 50, 60, 5, 45};
    return a;
}

template <class T>
bool SameBytes(const T& a, const T& b) {
    // Compares raw bytes, so 0 and -0 differ and any padding counts: it asks for an exact copy,
    // not for equal values.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

TEST(ArenaFile, WriterAndReaderAgreeOnEveryRecord) {
    ArenaFile written = SampleArena();
    std::vector<uint8_t> bytes = WriteArenaFile(written);
    ArenaFile read;
    ASSERT_EQ(ReadArenaFile(bytes.data(), bytes.size(), read), kOk);
    struct Case {
        const char* kind;
        std::function<bool(const ArenaFile&, const ArenaFile&)> same;
    } cases[] = {
        {"objects",
         [](const ArenaFile& a, const ArenaFile& b) {
             // The sizes are compared first so that a short result ends the && before anything is
             // indexed.
             return a.objects.size() == b.objects.size() && SameBytes(a.objects[0], b.objects[0]) &&
                    SameBytes(a.objects[1], b.objects[1]);
         }},
        {"shapes",
         [](const ArenaFile& a, const ArenaFile& b) {
             return b.shapes.size() == 1 && SameBytes(a.shapes[0], b.shapes[0]);
         }},
        {"joints",
         [](const ArenaFile& a, const ArenaFile& b) {
             return b.joints.size() == 1 && SameBytes(a.joints[0], b.joints[0]);
         }},
        {"light", [](const ArenaFile& a,
                     const ArenaFile& b) { return b.lightPresent && SameBytes(a.light, b.light); }},
        {"emitters",
         [](const ArenaFile& a, const ArenaFile& b) {
             return b.emitters.size() == 1 && SameBytes(a.emitters[0], b.emitters[0]);
         }},
        {"sounds",
         [](const ArenaFile& a, const ArenaFile& b) {
             // The second sound lies one record past the first, so a wrong stride fails here.
             return b.sounds.size() == 2 && SameBytes(a.sounds[1], b.sounds[1]);
         }},
        {"fog", [](const ArenaFile& a, const ArenaFile& b) { return SameBytes(a.fog, b.fog); }},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.same(written, read)) << c.kind;
    // This also covers the header bytes, which no case above compares.
    EXPECT_EQ(WriteArenaFile(read), bytes) << "a second write gives the same bytes";
}

TEST(ArenaFile, HeaderFieldsSitAtTheirOffsets) {
    std::vector<uint8_t> bytes = WriteArenaFile(SampleArena());
    // memcpy reads the four bytes in host order without needing an aligned address.
    auto i32 = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    // From byte 100 the header holds pairs of a count and a table offset, 8 bytes apart: objects
    // at 100, shapes at 108, joints at 116, the light flag at 124, emitters at 132 and sounds at
    // 140. The expected values are the sample's own counts.
    EXPECT_EQ(i32(100), 2);
    EXPECT_EQ(i32(108), 1);
    EXPECT_EQ(i32(116), 1);
    EXPECT_EQ(i32(124), 1);
    EXPECT_EQ(i32(132), 1);
    EXPECT_EQ(i32(140), 2);
    // The object table starts straight after the header.
    EXPECT_EQ(size_t(i32(104)), sizeof(ArenaHeader));
    ArenaObjectRecord second;
    // An object record takes 344 bytes, so this lands on the second one, whose id tells it from
    // the first.
    std::memcpy(&second, bytes.data() + i32(104) + 344, sizeof second);
    EXPECT_EQ(second.id, 43u);
    EXPECT_EQ(size_t(i32(148)) + 24, bytes.size()) << "the fog record ends the file";
}

// These three helpers check no bounds: at + 4 must not pass the end of the buffer.
void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}
void PutF32(std::vector<uint8_t>& b, size_t at, float v) {
    std::memcpy(b.data() + at, &v, 4);
}
int32_t GetI32(const std::vector<uint8_t>& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Each case damages its own copy of a good file, and the reader must either refuse it or repair
// the value. Tables that leave the file and NaN, infinite or huge numbers are refused; negative
// counts, unterminated paths and absurd particle numbers are repaired.
TEST(ArenaFile, DamagedFilesAreRefusedOrClamped) {
    const std::vector<uint8_t> good = WriteArenaFile(SampleArena());
    // Table positions come from the undamaged header, so the cases below only need offsets within
    // a record.
    const size_t objects = size_t(GetI32(good, 104));
    const size_t emitters = size_t(GetI32(good, 136));
    const size_t sounds = size_t(GetI32(good, 144));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Two cases aim at 32-bit wraparound. 2^30 objects of 344 bytes make 43 * 2^33, which is 0 in
    // 32 bits, and an offset of 0xFFFFFFF0 plus a record's size comes out small. Both would seem
    // to fit the file if the bounds were worked out in 32 bits.
    struct Case {
        const char* damage;
        std::function<void(std::vector<uint8_t>&)> apply;
        bool reads;
        std::function<bool(const ArenaFile&)> check;
    } cases[] = {
        {"truncated header", [](std::vector<uint8_t>& b) { b.resize(120); }, false, nullptr},
        {"empty file", [](std::vector<uint8_t>& b) { b.clear(); }, false, nullptr},
        {"object table past the end",
         [](std::vector<uint8_t>& b) { PutI32(b, 104, int32_t(b.size() - 100)); }, false, nullptr},
        {"offset beyond 4 GiB arithmetic",
         [](std::vector<uint8_t>& b) { PutI32(b, 112, int32_t(0xFFFFFFF0u)); }, false, nullptr},
        {"count larger than the file", [](std::vector<uint8_t>& b) { PutI32(b, 100, 1 << 30); },
         false, nullptr},
        {"fog past the end", [](std::vector<uint8_t>& b) { PutI32(b, 148, int32_t(b.size() - 4)); },
         false, nullptr},
        {"light past the end",
         [](std::vector<uint8_t>& b) { PutI32(b, 128, int32_t(b.size() - 20)); }, false, nullptr},
        {"file cut inside the sounds",
         [sounds](std::vector<uint8_t>& b) { b.resize(sounds + 300); }, false, nullptr},
        {"NaN position", [objects, nan](std::vector<uint8_t>& b) { PutF32(b, objects + 4, nan); },
         false, nullptr},
        {"huge position",
         [objects](std::vector<uint8_t>& b) { PutF32(b, objects + 344 + 8, 1e30f); }, false,
         nullptr},
        {"infinite scale",
         [objects](std::vector<uint8_t>& b) {
             // Byte 32 of an object is scale[0], after 4 bytes of id, 12 of position and 16 of
             // orientation.
             PutF32(b, objects + 32, std::numeric_limits<float>::infinity());
         },
         false, nullptr},
        {"negative counts",
         [](std::vector<uint8_t>& b) {
             // Only the counts change, the offsets stay valid. INT32_MIN is among them because
             // negating it overflows.
             PutI32(b, 100, -1);
             PutI32(b, 108, -5);
             PutI32(b, 116, INT32_MIN);
             PutI32(b, 132, -2);
             PutI32(b, 140, -3);
         },
         true,
         [](const ArenaFile& a) {
             return a.objects.empty() && a.shapes.empty() && a.joints.empty() &&
                    a.emitters.empty() && a.sounds.empty();
         }},
        {"mesh path without its NUL",
         [objects](std::vector<uint8_t>& b) { std::memset(b.data() + objects + 44, 'x', 256); },
         true,
         [](const ArenaFile& a) {
             // The damage fills all 256 bytes of the path, so the reader has to end it in the last
             // one, leaving 255 characters. The unchanged mass shows that the damage stayed inside
             // the path.
             return std::strlen(a.objects[0].meshPath) == 255 && a.objects[0].mass == 12;
         }},
        {"emitter asking for a billion particles",
         [emitters](std::vector<uint8_t>& b) {
             // The good file has 10 moving and 2 fixed particles here; one goes far over the
             // limit, the other below zero.
             PutI32(b, emitters + 352, 1000000000);
             PutI32(b, emitters + 380, -7);
         },
         true,
         [](const ArenaFile& a) {
             return a.emitters[0].movingCount == kArenaMaxParticles &&
                    a.emitters[0].fixedCount == 0;
         }},
        {"sound path without its NUL",
         [sounds](std::vector<uint8_t>& b) { std::memset(b.data() + sounds + 36, 'y', 256); }, true,
         [](const ArenaFile& a) { return std::strlen(a.sounds[0].path) == 255; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.apply(bytes);
        // The result starts out full, so a reader that fails without clearing it is caught by the
        // check for leftovers.
        ArenaFile out = SampleArena();
        HResult r = ReadArenaFile(bytes.data(), bytes.size(), out);
        EXPECT_EQ(Succeeded(r), c.reads) << c.damage;
        if (!c.reads) {
            EXPECT_TRUE(out.objects.empty() && out.sounds.empty() && !out.lightPresent)
                << c.damage << ": nothing half-read is left";
        } else if (c.check) {
            EXPECT_TRUE(c.check(out)) << c.damage;
        }
    }
}

// Covers the overload that takes a path instead of bytes in memory.
class ArenaFileOnDisk : public TempDirTest {};

TEST_F(ArenaFileOnDisk, ReadsAReadOnlyFileAndFailsOnAMissingOne) {
    ASSERT_TRUE(WriteBytes("arena.arn", WriteArenaFile(SampleArena())));
    // With write permission gone, a reader that asks for more than read access would fail here,
    // unless the tests run as root.
    ASSERT_EQ(chmod("arena.arn", 0444), 0);
    ArenaFile a;
    EXPECT_EQ(ReadArenaFile("arena.arn", a), kOk);
    EXPECT_EQ(a.objects.size(), 2u);
    // The same object still holds the two records of the good read, so the emptiness check proves
    // that a failed open clears it.
    EXPECT_EQ(ReadArenaFile("missing.arn", a), kFail);
    EXPECT_TRUE(a.objects.empty());
    // The cast gives the null pointer the type of a path, which settles the overload.
    EXPECT_EQ(ReadArenaFile(static_cast<const char*>(nullptr), a), kFail);
}

}  // namespace
