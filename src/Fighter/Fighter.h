#pragma once
// One of the two combatants: the skinned character with its move table, combat state,
// physical body, collider capsules, held weapon and computer opponent.
#include "Fighter/MoveTable.h"
#include "engine/render/AnimMesh.h"
#include "platform/sys/Result.h"

#include <cstdint>
#include <vector>

class CFighterAI;
class CFighterBody;
class CFighterCollider;
class CSfx;
class CWeapon;

enum FighterController : int32_t {
    ControllerPlayer1 = 1,
    ControllerPlayer2 = 2,
    ControllerComputer = 3,
};

enum FighterBone : int32_t {
    BoneHead = 0,
    BoneNeck = 1,
    BoneSpine1 = 2,
    BoneSpine = 3,
    BonePelvis = 4,
    BoneRightHand = 18,
    BoneRoot = 32,
};
constexpr int kFighterBoneCount = 33;

constexpr int kInputHistory = 6;
constexpr int kMoveHistory = 20;

struct FighterInput {
    int32_t code;   // ControlCode
    uint32_t time;  // milliseconds
};

// Share of the current move that player 1 has played, for inspection.
extern float g_FighterProgress;

// The model of each fighter type.
extern const char* const kFighterModelFiles[];

// The weapons of the running match that a fighter may pick up.
std::vector<CWeapon*>& FighterWorldWeapons();

class CFighter : public CAnimMesh {
public:
    CFighter(int32_t controller, int32_t type, float strength, float defence);
    ~CFighter();

    // Returns the model's load result; a fighter whose model did not load takes no part.
    HResult Init(int32_t controller, int32_t type, float strength, float defence,
                 bool skipSkeleton);
    HResult LoadType(int32_t type, bool skipSkeleton);
    HResult SetType(int32_t type);
    HResult LoadModel(const char* path);
    HResult Load(const char* path, bool skipSkeleton);
    int FindBones(AnimFrame* frame);
    void SetOpponent(CFighter* other) { opponent = other; }
    void Render();
    void TakeWeapon(CWeapon* w);
    void DropWeapon();
    void ThrowWeapon(const float* velocity);
    CWeapon* FindNearestWeapon(float maximum);
    Vec3 GetGroundPosition(bool forcePelvis) const;
    void SnapToPelvis(bool forcePelvis);
    float GetFacing() const;
    void Release();
    // Whether the model and its move table are loaded.
    bool IsLoaded() const { return modelLoaded != 0; }

    // Move table queries; MoveNone asks about the current move.
    bool MoveIsStandBlock(MoveId id) const;
    bool MoveIsDuckBlock(MoveId id) const;
    bool MoveIsDucking(MoveId id) const;
    bool MoveIsStanding(MoveId id) const;
    bool MoveIsAirborne(MoveId id) const;
    bool MoveIsAttack(MoveId id) const;
    bool MoveIsKick(MoveId id) const;
    bool MoveIsReaction(MoveId id) const;
    bool MoveIsCombo(MoveId id) const;
    MoveId ToWeaponMove(MoveId id) const;
    MoveId ToBareMove(MoveId id) const;
    float GetReach(MoveId id) const;

    void SetMove(MoveId id);
    void PlayMoveSound(MoveId id, float position);
    void UpdateCombo();
    void Start();
    void Control();
    void Move(double dt, bool phase);
    void CheckHit();

    float prevPosition[3] = {0, 0, 0};
    CFighter* opponent = nullptr;
    MoveTable moves = {};
    int32_t controller = 0;
    int32_t type = 0;
    float sizeFactor = 0;
    float health = 0;
    float strength = 0;
    float defence = 0;
    FighterInput inputHistory[kInputHistory] = {};
    MoveId currentMove = 0;
    MoveDef lastMoveDef = {};
    float lockUntil = 0;
    float idleTimer = 0;
    double moveStart = 0;
    double now = 0;
    Mat4* bones[kFighterBoneCount] = {};
    uint8_t attackPending = 0;
    uint8_t jumpFromRun = 0;
    float distance = 0;
    int32_t punch1Streak = 0;
    int32_t kick1Streak = 0;
    CSfx* moveSound = nullptr;
    CFighterAI* ai = nullptr;
    MoveId moveHistory[kMoveHistory] = {};
    CFighterBody* body = nullptr;
    CFighterCollider* collider = nullptr;
    CWeapon* weapon = nullptr;
    uint8_t modelLoaded = 0;

private:
    const MoveDef& Row(MoveId id) const;
    bool HasFlags(MoveId id, uint32_t flags) const;
    bool InRagdoll() const;
    // Pelvis when the body is a ragdoll, else the stored position.
    Vec3 ReferencePoint() const;
    Vec3 Pelvis() const;
    Vec3 BonePoint(int index) const;
    // The lock against a time, both in the lock's own precision.
    float LockLeft(double t) const;
    void ReleaseLock(double t);
    int ControlRequest(int player, int request);
    void SeparateFromOpponent();
    void CorrectContacts(float base[3], double dt);
    void ReactToThrownWeapon();
    void KnockOut(double elapsed);
};
