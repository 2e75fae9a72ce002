#pragma once
// The fixed physics step in seconds, which the arena world sets; 0 until it first runs.
extern double g_PhysicsStep;
