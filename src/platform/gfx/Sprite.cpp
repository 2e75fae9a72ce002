#include "platform/gfx/Sprite.h"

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
    transform = Mat4{};
    return kOk;
}
