#pragma once
// The computer opponent of one fighter.
#include "Fighter/MoveTable.h"

#include <vector>

class CFighter;
class CWeapon;

class CFighterAI {
public:
    explicit CFighterAI(CFighter* own);
    // The move the computer asks for in this frame, or MoveNone.
    MoveId Decide();

    CFighter* own = nullptr;
    CFighter* opponent = nullptr;
    float distance = 0;
    int32_t iq = 0;
    float reactionDelay = 0;
    float nextDecision = 0;
    MoveId lastAction = 0;
    std::vector<CWeapon*> ignoredWeapons;
    double stuckTimeMid = 0;
    double stuckTimeFar = 0;
    double stuckTimeNear = 0;
    float anchorNear[3] = {0, 0, 0};
    float anchorMid[3] = {0, 0, 0};
    float anchorFar[3] = {0, 0, 0};
};
