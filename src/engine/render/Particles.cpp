// Least body until the particles land: there is no shared quad yet.
#include "engine/render/Particles.h"

void ReleaseParticleQuad() {}
