#pragma once

class CMeshObject;
struct ShadowLight;
struct ShadowVolume;

// Eight mesh slots a fighter body can carry; drawn and released in slot order.
class CMeshSet {
public:
    static constexpr int kSlots = 8;
    CMeshSet() = default;
    ~CMeshSet() { Release(); }
    CMeshSet(const CMeshSet&) = delete;
    CMeshSet& operator=(const CMeshSet&) = delete;

    CMeshObject* meshes[kSlots] = {};

    void Render();
    void AppendShadowVolume(const ShadowLight& light, ShadowVolume& out);
    // Releases and deletes each present mesh, clearing its slot.
    void Release();
};
