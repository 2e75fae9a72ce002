#pragma once

// The arena world of the running match.
class CWorld {
public:
    void Update();
    // The arena goes; the fighter objects stay for the next match.
    void Unload();
    // Unload, then delete both fighters.
    void Release();
};

extern CWorld g_World;
