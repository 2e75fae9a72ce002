#pragma once

// The cache of textures, cube maps, effects, materials and shader definitions.
class CResourceManager {
public:
    void ReleaseAll();
};

extern CResourceManager g_ResourceManager;
