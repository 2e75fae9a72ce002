#pragma once
// Particle emitters of an arena (smoke, dust, steam, sparks): a fixed pool of camera-facing
// squares respawned at a steady rate, moved by gravity and the wind, faded in and out.
#include <cstddef>
#include <cstdint>

#include "platform/gfx/Device.h"
#include "platform/sys/Result.h"

struct CMaterial;

// One emitter as the arena file stores it (416 bytes), copied whole into the emitter. A value
// with a spread is drawn as base + u x spread.
#pragma pack(push, 1)
struct ArenaEmitterRecord {
    char texture[256];  // the key of the emitter's material
    float position[3];
    float positionSpread[3];
    float direction[3];
    float directionSpread[3];
    float speed;
    float speedSpread;
    float growth;  // size per second
    float growthSpread;
    float alphaLateStart;  // fractions of the life
    float brightnessFadeOutStart;
    float alphaFadeInEnd;
    float brightnessFadeInEnd;
    float size;
    float sizeSpread;
    float life;  // seconds
    float lifeSpread;
    int32_t movingCount;
    float angularSpeed;  // radians per second about the view axis
    float angularSpeedSpread;
    int32_t randomStartAngle;
    int32_t turningMode;  // 2: each particle turns one way or the other at random
    float gravity;
    float windCoupling;  // per second
    int32_t fixedCount;  // held at the emitter
    uint8_t unused0[32];
};
#pragma pack(pop)
static_assert(sizeof(ArenaEmitterRecord) == 416);
static_assert(offsetof(ArenaEmitterRecord, position) == 256);
static_assert(offsetof(ArenaEmitterRecord, speed) == 304);
static_assert(offsetof(ArenaEmitterRecord, alphaLateStart) == 320);
static_assert(offsetof(ArenaEmitterRecord, size) == 336);
static_assert(offsetof(ArenaEmitterRecord, movingCount) == 352);
static_assert(offsetof(ArenaEmitterRecord, turningMode) == 368);
static_assert(offsetof(ArenaEmitterRecord, fixedCount) == 380);

class CParticleEmitter;

class CParticle {
public:
    void Spawn(CParticleEmitter* emitter);
    void Update(float dt);
    // Its square's world matrix: sized, turned by its angle, facing the camera.
    Mat4 Billboard() const;
    // Its opacity now, 0..255: faded in by the brightness, out by the alpha.
    uint8_t Fade() const;
    bool Alive() const { return !(remainingLife < 0); }

    CParticleEmitter* emitter = nullptr;
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float growth = 0;
    float alpha = 0;
    float brightness = 0;
    float size = 0;
    float totalLife = 0;
    float remainingLife = -1;
    float angle = 0;
    float angularSpeed = 0;
    int32_t turning = 0;  // 0 the angle grows, 1 it shrinks
};

class CParticleEmitter {
public:
    explicit CParticleEmitter(const ArenaEmitterRecord& record);
    ~CParticleEmitter();
    CParticleEmitter(const CParticleEmitter&) = delete;
    CParticleEmitter& operator=(const CParticleEmitter&) = delete;

    void Init(const ArenaEmitterRecord& record);
    void Update(float dt);
    // Update, then draw every live particle.
    void Render(float dt);
    void Release();

    int32_t FixedCount() const { return record.fixedCount > 0 ? record.fixedCount : 0; }
    int32_t MovingCount() const { return record.movingCount > 0 ? record.movingCount : 0; }

    ArenaEmitterRecord record{};
    CParticle* particles = nullptr;  // fixed ones first
    CMaterial* material = nullptr;
    float interval = 0;
    float accumulator = 0;
};

struct Wind {
    float vector[3];
    float bias[3];
    float spread[3];
    float speedSpread;
};
extern Wind g_Wind;

extern Material g_ParticleMaterial;

// The storage the emitters' squares are drawn from (each emitter in one draw), on the device.
HResult CreateParticleQuad();
void ReleaseParticleQuad();
// The wind wanders around its bias every frame; its speed takes a small random walk.
void UpdateWind(float dt);
