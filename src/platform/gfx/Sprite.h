#pragma once
// The 2D batch that texts are drawn through: between Begin and End it holds the transform
// that maps a text's layout pixels to the screen, and the blend states of 2D drawing.
#include "platform/gfx/Device.h"

constexpr uint32_t kSpriteAlphaBlend = 0x10, kSpriteSortTexture = 0x20;

// A lean program for 2D drawing in one stage op: the fixed-function stand-in's arithmetic for
// that op alone, texture on unit 0 (Modulate takes the vertex colour). 0 for an op without one
// or when it does not build; the caller then keeps the stand-in. Made once per device.
unsigned GfxSpriteProgram(GfxDevice* device, StageOp op);
// Off, every op returns 0: the stand-in draws, as the picture tests compare.
void GfxEnableSpritePrograms(bool on);

class GfxSprite {
public:
    static HResult Create(GfxDevice* device, GfxSprite** out);

    HResult Begin(uint32_t flags);
    HResult End();
    void SetTransform(const Mat4& m) { transform = m; }
    const Mat4& GetTransform() const { return transform; }
    bool InBatch() const { return begun; }
    void OnLostDevice() {}
    void OnResetDevice() {}

private:
    GfxSprite() = default;
    GfxDevice* device = nullptr;
    Mat4 transform;
    bool begun = false;
    uint32_t savedBlend[3] = {};
};
