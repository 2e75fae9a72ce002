/*
 * Simulates emitters of camera-facing squares and draws each emitter's live particles in one call.
 * An emitter owns a fixed array whose first slots are stationary particles and whose remaining
 * slots are reused as moving ones die. Render first advances the emitter, then writes world-space
 * vertices into a batch that all emitters share, so CreateParticleQuad must have run before
 * anything shows. All moving particles are also drawn toward one global wind, which UpdateWind
 * varies.
 */
#include "engine/render/Particles.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/render/Render.h"
#include "engine/render/ResourceManager.h"
#include "engine/render/View.h"
#include "platform/gfx/Effect.h"
#include "platform/sys/Sys.h"

Wind g_Wind = {{0, 0, 2}, {0, 0, 1}, {1, 1, 1}, 0.5f};
Material g_ParticleMaterial;

namespace {

constexpr float kPi32 = 3.1415927f;

// A fresh draw in [-1, 0.999].
float U() {
    return float(EffectRand() % 2000) / 1000.0f - 1.0f;
}

// The field order and size must match the vertex format set in Render: position 12 bytes, colour
// 4, texture coordinates 8. The size is also the stride of the draw.
struct QuadVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(QuadVertex) == 24);

// The two triangles of a particle's square, in its own frame.
constexpr float kCorners[6][4] = {{-0.5f, -0.5f, 0, 0}, {0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 1},
                                  {-0.5f, -0.5f, 0, 0}, {0.5f, 0.5f, 1, 1},  {-0.5f, 0.5f, 0, 1}};

// The vertices of an emitter's live particles, kept between draws; null until
// CreateParticleQuad.
std::vector<QuadVertex>* g_batch = nullptr;

}  // namespace

void CParticle::Spawn(CParticleEmitter* e) {
    emitter = e;
    alpha = 0;
    brightness = 0;
    const ArenaEmitterRecord& r = e->record;
    // The axes take their random numbers from z down to x; another order would give different
    // particles from the same random sequence.
    for (int i = 2; i >= 0; --i) position[i] = r.position[i] + U() * r.positionSpread[i];
    size = r.size + U() * r.sizeSpread;
    float d[3];
    for (int i = 2; i >= 0; --i) d[i] = r.direction[i] + U() * r.directionSpread[i];
    float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Normalised so that speed alone sets how fast the particle leaves. A zero direction stays
    // zero, and the particle then starts at rest.
    for (int i = 0; i < 3; ++i) direction[i] = len > 0 ? d[i] / len : 0;
    growth = r.growth + U() * r.growthSpread;
    totalLife = remainingLife = r.life + U() * r.lifeSpread;
    angle = r.randomStartAngle ? float(EffectRand()) / 1000.0f : 0;
    angularSpeed = r.angularSpeed + U() * r.angularSpeedSpread;
    turning = 0;
    // The sign of the sine acts as a coin toss, so some particles spin backwards; a turning value
    // of 1 negates the spin in Update.
    if (r.turningMode == 2) turning = std::sin(float(EffectRand())) <= 0 ? 1 : 0;
    float speed = r.speed + U() * r.speedSpread;
    for (int i = 0; i < 3; ++i) velocity[i] = direction[i] * speed;
}

void CParticle::Update(float dt) {
    // Stationary particles are updated with zero time and leave here, so they never age.
    if (dt == 0) return;
    remainingLife -= dt;
    if (remainingLife < 0) return;
    const ArenaEmitterRecord& r = emitter->record;
    size += growth * dt;
    velocity[1] -= r.gravity * dt;
    // The wind closes a share of the gap between the two velocities: coupling 0.5 over 0.1 s
    // removes 5 percent of it. Velocity is settled before the position uses it.
    float k = r.windCoupling * dt;
    for (int i = 0; i < 3; ++i) velocity[i] -= (velocity[i] - g_Wind.vector[i]) * k;
    for (int i = 0; i < 3; ++i) position[i] += velocity[i] * dt;
    angle += turning == 1 ? -angularSpeed * dt : angularSpeed * dt;

    // a is the age. With a life of 4 and a late start of 0.75, age 3.5 gives alpha (3.5 - 3) / 1 =
    // 0.5. A start of 1 never divides by zero, because the age of a live particle cannot exceed
    // its life.
    float t = totalLife, a = t - remainingLife;
    alpha = 1;
    if (a < r.alphaFadeInEnd * t) alpha = a / (r.alphaFadeInEnd * t);
    if (a > r.alphaLateStart * t) alpha = (a - r.alphaLateStart * t) / ((1 - r.alphaLateStart) * t);
    brightness = 1;
    if (r.brightnessFadeInEnd * t > a) brightness = a / (r.brightnessFadeInEnd * t);
    if (a > r.brightnessFadeOutStart * t)
        brightness = 1 - (a - r.brightnessFadeOutStart * t) / ((1 - r.brightnessFadeOutStart) * t);
}

// Built from right to left in space: the square is sized, spun in its own plane, tilted and turned
// toward the eye, and only then moved to its place.
Mat4 CParticle::Billboard() const {
    Vec3 eye = g_View.eye;
    float dx = position[0] - eye.x, dy = position[1] - eye.y, dz = position[2] - eye.z;
    // Straight above or below the eye the horizontal distance is zero, so the angle is set
    // directly instead of dividing by it.
    float pitch = dx == 0 && dz == 0 ? kPi32 / 2 : std::atan(dy / std::sqrt(dx * dx + dz * dz));
    float yaw = 0;
    if (dz > 0)
        yaw = std::atan(dx / dz) + kPi32;
    else if (dz < 0)
        yaw = std::atan(dx / dz);
    return MatrixScaling(size, size, size) * MatrixRotationZ(angle) * MatrixRotationX(pitch) *
           MatrixRotationY(yaw) * MatrixTranslation(position[0], position[1], position[2]);
}

uint8_t CParticle::Fade() const {
    // As the effect fades a texture factor of (brightness, brightness, brightness, alpha) in
    // bytes: by the brightness, and out by the alpha.
    auto byte = [](float v) { return uint32_t(uint8_t(int(v * 255.0f))); };
    // Alpha works as transparency here: a higher value means a fainter particle. Full brightness
    // with alpha 0.25 gives b = 255, a = 63 and a result of 192. Adding 127 rounds to the nearest
    // value.
    uint32_t b = byte(brightness), a = byte(alpha);
    return uint8_t((b * (255 - a) + 127) / 255);
}

CParticleEmitter::CParticleEmitter(const ArenaEmitterRecord& r) {
    Init(r);
}

CParticleEmitter::~CParticleEmitter() {
    Release();
}

void CParticleEmitter::Init(const ArenaEmitterRecord& r) {
    Release();
    char key[sizeof r.texture];
    std::memcpy(key, r.texture, sizeof key);
    key[sizeof key - 1] = 0;
    material = g_ResourceManager.GetMaterial(key, nullptr, nullptr, nullptr, "effects\\default.fx");
    record = r;
    record.texture[sizeof record.texture - 1] = 0;
    // Starting with a whole life of credit fills the emitter at once with particles of staggered
    // age. With life 2, four moving particles and a first step of 0.1, the interval is 0.5 and the
    // slots start at ages 2.1, 1.6, 1.1 and 0.6.
    accumulator = record.life;
    // With no moving particles the interval is infinite and only the fixed ones show.
    interval = record.life / float(record.movingCount);
    int32_t total = FixedCount() + MovingCount();
    particles = new (std::nothrow) CParticle[total > 0 ? total : 1];
    if (!particles) return;
    // Spawn reads the emitter's record, so the copy above has to be made first.
    for (int32_t i = 0; i < FixedCount(); ++i) particles[i].Spawn(this);
    // A negative life marks the slot as dead, so Update can spawn into it.
    for (int32_t i = FixedCount(); i < total; ++i) particles[i].remainingLife = -1;
}

void CParticleEmitter::Update(float dt) {
    if (!particles) return;
    accumulator += dt;
    int32_t fixed = FixedCount(), total = fixed + MovingCount();
    for (int32_t i = 0; i < fixed; ++i) {
        std::memcpy(particles[i].position, record.position, sizeof record.position);
        particles[i].Update(0);
    }
    for (int32_t i = fixed; i < total; ++i) {
        CParticle& p = particles[i];
        if (!p.Alive()) {
            // The credit is the time since this particle was due, so it is advanced by that much
            // at birth. Once the credit reaches zero or less, dead slots wait for a later step.
            if (accumulator > 0) {
                p.Spawn(this);
                p.Update(accumulator);
                accumulator -= interval;
            }
        } else {
            p.Update(dt);
        }
    }
}

void CParticleEmitter::Render(float dt) {
    Update(dt);
    // A missing material draws nothing, as a material without an effect does.
    if (!material || !material->effect || !particles || !g_pDevice || !g_batch) return;
    // Every live particle's square in world space, its fade in the vertex alpha: one draw.
    std::vector<QuadVertex>& v = *g_batch;
    // Clearing keeps the allocated memory, so later draws of a similar size need not allocate.
    v.clear();
    int32_t total = FixedCount() + MovingCount();
    for (int32_t i = 0; i < total; ++i) {
        const CParticle& p = particles[i];
        if (!p.Alive()) continue;
        const Mat4 m = p.Billboard();
        const uint32_t colour = uint32_t(p.Fade()) << 24 | 0xFFFFFFu;
        for (const float* c : kCorners) {
            Vec3 w = Vec3TransformCoord({c[0], c[1], 0}, m);
            v.push_back({w.x, w.y, w.z, colour, c[2], c[3]});
        }
    }
    if (v.empty()) return;
    GfxEffect* fx = material->effect;
    uint32_t passes = 0;
    if (Failed(fx->Begin(&passes, 0))) return;
    g_pDevice->SetMaterial(g_ParticleMaterial);
    g_pDevice->SetFVF(kFvfXyz | kFvfDiffuse | kFvfTex1);
    fx->SetTexture("texL0", material->diffuse);
    fx->SetTexture("texL1", material->diffuse);
    fx->SetTexture("texL2", material->specularLevel);
    fx->SetTexture("texL3", material->cube);
    // The vertices are already in world space, so the world matrix is the identity and the view
    // matrix alone serves as world-view.
    fx->SetMatrix("World", Mat4{});
    fx->SetMatrix("WorldView", g_matView);
    fx->SetMatrix("Projection", g_matProjection);
    for (uint32_t pass = 0; pass < passes; ++pass) {
        // The texture factor is set after the pass begins, so states applied by the pass cannot
        // replace it. Each particle adds six vertices, so 10 particles make 60 vertices and 20
        // triangles.
        fx->BeginPass(pass);
        // The fade is the vertices' own: none through the texture factor.
        g_pDevice->SetRenderState(RS::TextureFactor, 0x00FFFFFFu);
        g_pDevice->DrawPrimitiveUP(Primitive::TriangleList, uint32_t(v.size() / 3), v.data(),
                                   sizeof(QuadVertex));
        fx->EndPass();
    }
    fx->End();
}

void CParticleEmitter::Release() {
    delete[] particles;
    particles = nullptr;
}

// Can be called again, as it drops the old batch first. Without a device it fails and leaves no
// batch, and Render then draws nothing.
HResult CreateParticleQuad() {
    ReleaseParticleQuad();
    if (!g_pDevice) return kFail;
    g_batch = new std::vector<QuadVertex>;
    g_ParticleMaterial = Material{};
    g_ParticleMaterial.diffuse = {1, 1, 1, 0.1f};
    g_ParticleMaterial.ambient = {0, 0, 0, 0};
    g_ParticleMaterial.specular = {0, 0, 0, 0};
    g_ParticleMaterial.emissive = {1, 1, 1, 1};
    g_ParticleMaterial.power = 0;
    return kOk;
}

void ReleaseParticleQuad() {
    delete g_batch;
    g_batch = nullptr;
}

// Noise and bias change only the direction, because the old strength is measured first and
// restored after normalising. Leaving out the noise, a wind of (0, 0, 2) with bias (0, 0, 1)
// becomes (0, 0, 3), then (0, 0, 1), and ends at (0, 0, 2) again.
void UpdateWind(float dt) {
    float* w = g_Wind.vector;
    float s = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    for (int i = 0; i < 3; ++i) w[i] += U() * g_Wind.spread[i];
    for (int i = 0; i < 3; ++i) w[i] += g_Wind.bias[i];
    float len = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    if (len > 0)
        for (int i = 0; i < 3; ++i) w[i] /= len;
    float speed = s + U() * g_Wind.speedSpread * dt;
    for (int i = 0; i < 3; ++i) w[i] *= speed;
}
