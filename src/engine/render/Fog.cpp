/*
 * Turns an arena's fog record into render states: Set keeps the values, and Apply sends them to a
 * device, stopping early when fog is off.
 */
#include "engine/render/Fog.h"

#include "platform/gfx/Device.h"

CFog g_Fog;

void CFog::Set(const ArenaFogRecord* record) {
    if (!record) return;
    enabled = record->enabled != 0;
    start = record->start;
    end = record->end;
    // Red 255, green 128 and blue 0 become 0xFFFF8000.
    colour = 0xFF000000u | ((record->red & 0xFF) << 16) | ((record->green & 0xFF) << 8) |
             (record->blue & 0xFF);
}

void CFog::Apply(GfxDevice* device) const {
    if (!device) return;
    device->SetRenderState(RS::FogEnable, enabled);
    if (!enabled) return;
    device->SetRenderStateF(RS::FogStart, start);
    device->SetRenderStateF(RS::FogEnd, end);
    device->SetRenderState(RS::FogTableMode, static_cast<uint32_t>(FogMode::Linear));
    device->SetRenderState(RS::FogColor, colour);
}
