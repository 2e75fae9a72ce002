#include "Fighter/FighterBody.h"

CFighterBody::CFighterBody(dWorldID world_, dSpaceID, int32_t, float scale_)
    : world(world_), scale(scale_) {}

void CFighterBody::UpdateRays() {}
