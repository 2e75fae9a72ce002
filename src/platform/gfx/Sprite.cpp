/*
 * Builds and caches small shader programs for 2D drawing, and brackets 2D drawing with saved blend
 * states. Programs are built on first request and kept for one device serial. Begin and End must
 * alternate, since the sprite has room for one set of saved states.
 */
#include "platform/gfx/Sprite.h"

#include <cstdio>
#include <iterator>
#include <string>

namespace {

// The stand-in's vertex stage, without the colour inputs the image ops do not read.
const char* const kVertex = R"(
out vec4 vColor;
out vec2 vTex;
void main() {
    gl_Position = vec4(aPosition, 1.0) * gfxWorld * gfxView * gfxProj;
    vColor = aColor;
    vTex = gfxTexTransform > 0.5 ? (vec4(aTex0, 1.0, 0.0) * gfxTexMat).xy : aTex0;
}
)";

// Leaves main open; each body in the table below writes oColor and closes it.
const char* const kFragmentHead = R"(
uniform sampler2D gfxTex0;
in vec4 vColor;
in vec2 vTex;
void main() {
)";

struct LeanOp {
    StageOp op;
    const char* body;
};
// AddSmoothFactor computes a + b - ab, so 0.5 and 0.5 give 0.75 and inputs up to 1 never pass 1.
const LeanOp kLeanOps[] = {
    {StageOp::Modulate, "    oColor = texture(gfxTex0, vTex) * vColor;\n}\n"},
    {StageOp::SelectFactor, "    oColor = gfxTextureFactor;\n}\n"},
    {StageOp::TextureAlphaFactor,
     "    vec4 t = texture(gfxTex0, vTex);\n"
     "    oColor = vec4(t.rgb, t.a * gfxTextureFactor.a);\n}\n"},
    {StageOp::AddSmoothFactor,
     "    vec4 t = texture(gfxTex0, vTex);\n"
     "    oColor = vec4(t.rgb + gfxTextureFactor.rgb - t.rgb * gfxTextureFactor.rgb, t.a);\n}\n"},
};
constexpr int kLeanCount = int(std::size(kLeanOps));

struct LeanPrograms {
    uint64_t serial = 0;
    unsigned program[kLeanCount] = {};
    bool tried[kLeanCount] = {};
} g_lean;

bool g_leanOn = true;

}  // namespace

void GfxEnableSpritePrograms(bool on) {
    g_leanOn = on;
}

unsigned GfxSpriteProgram(GfxDevice* device, StageOp op) {
    if (!device || !g_leanOn) return 0;
    // Program names belong to one device, so a new serial empties the whole cache, including the
    // record of failed builds.
    if (g_lean.serial != device->Serial()) g_lean = LeanPrograms{device->Serial()};
    for (int i = 0; i < kLeanCount; ++i) {
        if (kLeanOps[i].op != op) continue;
        if (!g_lean.tried[i]) {
            // Marked before building, so a program that fails is reported once and not rebuilt at
            // each draw.
            g_lean.tried[i] = true;
            std::string error;
            g_lean.program[i] =
                GfxBuildProgram(kVertex, std::string(kFragmentHead) + kLeanOps[i].body, error);
            if (!g_lean.program[i]) std::fprintf(stderr, "2D program: %s\n", error.c_str());
        }
        return g_lean.program[i];
    }
    return 0;
}

HResult GfxSprite::Create(GfxDevice* device, GfxSprite** out) {
    *out = nullptr;
    if (!device) return kFail;
    auto* s = new GfxSprite;
    s->device = device;
    *out = s;
    return kOk;
}

HResult GfxSprite::Begin(uint32_t flags) {
    if (begun) return kInvalidCall;
    begun = true;
    // Saved whatever the flags are, so End can restore without knowing how Begin was called.
    savedBlend[0] = device->GetRenderState(RS::AlphaBlendEnable);
    savedBlend[1] = device->GetRenderState(RS::SrcBlend);
    savedBlend[2] = device->GetRenderState(RS::DestBlend);
    if (flags & kSpriteAlphaBlend) {
        device->SetRenderState(RS::AlphaBlendEnable, 1);
        device->SetRenderState(RS::SrcBlend, uint32_t(Blend::SrcAlpha));
        device->SetRenderState(RS::DestBlend, uint32_t(Blend::InvSrcAlpha));
    }
    return kOk;
}

HResult GfxSprite::End() {
    if (!begun) return kInvalidCall;
    begun = false;
    device->SetRenderState(RS::AlphaBlendEnable, savedBlend[0]);
    device->SetRenderState(RS::SrcBlend, savedBlend[1]);
    device->SetRenderState(RS::DestBlend, savedBlend[2]);
    // The next batch must not inherit this one's transform.
    transform = Mat4{};
    return kOk;
}
