// Least body until the arena world lands: there is no arena to update, draw or unload.
#include "game/World.h"

CWorld g_World;

void CWorld::Update() {}
void CWorld::Unload() {}
void CWorld::Release() {
    Unload();
}
void CWorld::Render() {}
void CWorld::RenderShadowVolumes() {}
