#pragma once
// The computer opponent of one fighter: cheap rules on both fighters' current moves, their
// distance and the reach of moves, with random choices weighted by the match's IQ.
#include "Fighter/MoveTable.h"
#include "platform/math/Math3D.h"

#include <vector>

class CFighter;
class CWeapon;

// Advanced by the reaction delay at every full decision; shared and never reset.
extern float g_AIThinkClock;
// The last result of an approach straight at the opponent, shared by every computer fighter.
extern MoveId g_AIApproachMemory;

class CFighterAI {
public:
    explicit CFighterAI(CFighter* own);
    // The move the computer asks for in this frame, or MoveNone.
    MoveId Decide();

    MoveId ChooseAttack();
    MoveId ChooseDefense();
    // Walks, runs, steps aside or back toward a point, the fighter facing its opponent.
    MoveId ChooseApproach(const Vec3& target);
    MoveId SeekWeapon();
    MoveId GoForWeapon(CWeapon* weapon);
    CWeapon* FindNearestWeapon(float radius) const;
    bool IsWithinReach(const CWeapon* weapon, float radius) const;
    bool IsNotIgnored(const CWeapon* weapon) const;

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

private:
    // The own fighter's reach with the move as its held weapon plays it.
    float OwnReach(MoveId id) const;
    // The opponent attacks and its reach covers the distance less the margin.
    bool Threat(float margin) const;
    bool FrontBlocked() const;
    bool BackBlocked() const;
    void ResetStuckTimers();
    void TrackProgress(double dt);
};
