#pragma once
// The arena file: a header of counts and offsets, then tables of fixed-size records anywhere in
// the file (little-endian). One definition of the records serves the reader and the writer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/physics/PhysJoint.h"
#include "engine/physics/PhysObject.h"
#include "engine/render/Fog.h"
#include "engine/render/Light.h"
#include "engine/render/Particles.h"
#include "engine/sound/Sfx.h"
#include "platform/sys/Result.h"

#pragma pack(push, 1)
struct ArenaHeader {
    uint8_t unused0[100];
    int32_t objectCount;
    uint32_t objectOffset;
    int32_t shapeCount;
    uint32_t shapeOffset;
    int32_t jointCount;
    uint32_t jointOffset;
    uint32_t lightPresent;
    uint32_t lightOffset;
    int32_t emitterCount;
    uint32_t emitterOffset;
    int32_t soundCount;
    uint32_t soundOffset;
    uint32_t fogOffset;
};

#pragma pack(pop)

static_assert(sizeof(ArenaHeader) == 152);
static_assert(offsetof(ArenaHeader, objectCount) == 100);
static_assert(offsetof(ArenaHeader, lightPresent) == 124);
static_assert(offsetof(ArenaHeader, emitterCount) == 132);
static_assert(offsetof(ArenaHeader, fogOffset) == 148);

// The content of one arena file, table by table, in file order.
struct ArenaFile {
    std::vector<ArenaObjectRecord> objects;
    std::vector<ArenaShapeRecord> shapes;
    std::vector<ArenaJointRecord> joints;
    bool lightPresent = false;
    ArenaLightRecord light{};
    std::vector<ArenaEmitterRecord> emitters;
    std::vector<ArenaSoundRecord> sounds;
    ArenaFogRecord fog{};
};

// Positions, sizes and anchors beyond this many metres mark a damaged file.
constexpr float kArenaMaxCoordinate = 10000.0f;
// Particles per emitter, fixed and moving each; larger counts are cut to it.
constexpr int32_t kArenaMaxParticles = 4096;
// Larger files are not arena files.
constexpr size_t kArenaMaxFileSize = 64u << 20;

// kFail for a file that is short, whose tables reach past its end, or whose records hold
// numbers no arena has; out is then empty. Text fields are cut to end inside their record.
HResult ReadArenaFile(const uint8_t* data, size_t size, ArenaFile& out);
// Opens read-only; kFail when the file does not open or does not read as above.
HResult ReadArenaFile(const char* path, ArenaFile& out);
// The header, then the objects, shapes, joints, light, emitters, sounds and fog.
std::vector<uint8_t> WriteArenaFile(const ArenaFile& arena);
