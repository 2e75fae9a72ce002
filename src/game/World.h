#pragma once

class CLight;

// The arena world of the running match.
class CWorld {
public:
    void Update();
    // The arena goes; the fighter objects stay for the next match.
    void Unload();
    // Unload, then delete both fighters.
    void Release();
    // The scene draw, inside the renderer's frame.
    void Render();
    // The shadow volumes, with passes 0 and 1 of the renderer's shadow effect.
    void RenderShadowVolumes();

    CLight* light = nullptr;  // the arena's scene light; null before the first arena
};

extern CWorld g_World;
