// Least body until the resource cache lands: nothing is cached, so nothing is released.
#include "engine/render/ResourceManager.h"

CResourceManager g_ResourceManager;

void CResourceManager::ReleaseAll() {}
