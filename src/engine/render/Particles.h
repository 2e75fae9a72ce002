#pragma once

// Releases the quad that every particle emitter shares.
void ReleaseParticleQuad();
