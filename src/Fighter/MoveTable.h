#pragma once
// The fighter's vocabulary: every move is one row of the move table, addressed by its MoveId.
#include "engine/render/MoveDef.h"

#include <cstdint>

using MoveId = int32_t;
constexpr int kMoveCount = 166;
// As an argument: the current move. As a result: no change.
constexpr MoveId MoveNone = 165;
using MoveTable = MoveDef[kMoveCount];

enum MoveFlags : uint32_t {
    MoveStanding = 0x1,
    MoveAirborne = 0x2,
    MoveDucking = 0x4,
    MoveAttack = 0x8,
    MoveReaction = 0x10,
    MoveBlock = 0x20,
    MoveLocomotion = 0x40,
    MoveWeaponVariant = 0x80,
    MoveCombo = 0x100,
    MoveKickFlag = 0x200,
    MovePunchFlag = 0x400,
};

enum MovePriority : int32_t {
    PriorityStand = 0,
    PriorityIdle = 1,
    PriorityLocomotion = 2,
    PriorityDuckHold = 3,
    PriorityAction = 4,
    PriorityCombo = 5,
    PriorityReaction = 6,
    PriorityCalibration = 8,
};

// The moves the fight logic names.
enum : MoveId {
    MoveStand = 0,
    MoveStandWeapon = 1,
    MoveIdle1 = 2,
    MoveBlockHold = 6,
    MoveBlock1Reaction = 8,
    MoveBlock2Reaction = 9,
    MoveBlock3Reaction = 10,
    MoveBlockOn = 14,
    MoveBlockOff = 16,
    MoveStepForward = 18,
    MoveStepBack = 20,
    MoveStepRight = 22,
    MoveStepLeft = 24,
    MoveRun = 26,
    MoveRunningJump = 27,
    MoveRunningJumpWeapon = 28,
    MovePunch1R = 29,
    MovePunch1L = 30,
    MovePunchWeapon1 = 31,
    MovePunch1Reaction = 32,
    MovePunch2 = 36,
    MovePunchWeapon2 = 37,
    MovePunch2Reaction = 38,
    MovePunch2WeaponReaction = 40,
    MoveKick1 = 42,
    MoveKick1Weapon = 43,
    MoveKick1Reaction = 44,
    MoveKick2 = 46,
    MoveKick2Weapon = 47,
    MoveKick2Reaction = 48,
    MoveDuck = 50,
    MoveDuck4Reaction = 51,
    MoveDuck2Reaction = 52,
    MoveDuck3Reaction = 53,
    MoveDuckWeapon = 54,
    MoveDuckOn = 55,
    MoveDuckOff = 57,
    MoveDuckBlock = 59,
    MoveDuckBlock1Reaction = 60,
    MoveDuckBlock2Reaction = 61,
    MoveDuckBlock3Reaction = 62,
    MoveDuckBlockOn = 67,
    MoveDuckBlockOff = 69,
    MoveDuckPunch1 = 71,
    MoveDuckPunch1Weapon = 72,
    MoveDuckKick1Reaction = 73,
    MoveDuckPunch2 = 77,
    MoveDuckPunch2Weapon = 78,
    MoveDuckPunch2Reaction = 79,
    MoveKick2ReactionLow = 81,
    MoveDuckKick1 = 83,
    MoveDuckKick1Weapon = 84,
    MoveDuckKick1ReactionHigh = 85,
    MoveDuckKick2 = 87,
    MoveDuckKick2Weapon = 88,
    MoveDuckKick2Reaction = 89,
    MoveJumpUp = 91,
    MoveJumpUpWeapon = 92,
    MoveJumpReaction = 93,
    MoveJumpForward = 95,
    MoveJumpForwardWeapon = 96,
    MoveJumpBack = 97,
    MoveJumpPunch1 = 99,
    MoveJumpPunch1Weapon = 100,
    MoveJumpPunch1Reaction = 101,
    MoveJumpPunch1WeaponReaction = 103,
    MoveJumpPunch2 = 105,
    MoveJumpPunch2Weapon = 106,
    MoveJumpPunch2Reaction = 107,
    MoveJumpPunch2WeaponReaction = 109,
    MoveJumpKick1 = 111,
    MoveJumpKick1Weapon = 112,
    MoveJumpKick1Reaction = 113,
    MoveJumpKick2 = 115,
    MoveJumpKick2Weapon = 116,
    MoveJumpKick2Reaction = 117,
    MoveJumpPunch1Forward = 119,
    MoveJumpPunch1ForwardWeapon = 120,
    MoveJumpPunch2Forward = 121,
    MoveJumpPunch2ForwardWeapon = 122,
    MoveJumpKick1Forward = 123,
    MoveJumpKick1ForwardWeapon = 124,
    MoveJumpKick2Forward = 125,
    MoveJumpKick2ForwardWeapon = 126,
    MovePick = 127,
    MoveDuckPick = 128,
    MoveThrow = 129,
    MoveDuckThrow = 130,
    MoveCombo1Attack = 131,
    MoveCombo1Defence = 132,
    MoveCombo5Attack = 139,
    MoveCombo5Defence = 140,
    MoveWeaponCombo5Attack = 151,
    MoveWeaponCombo6Defence = 154,
    MoveFirstPose = 155,
    MoveLastPose = 163,
    MoveCalibration = 164,
};

// One row as the table gives it, before the skeleton's periods and the fighter's size.
struct MoveRow {
    const char* animation;
    int32_t priority;
    uint32_t flags;
    double speed;
    float rootMotion[3];
    float reach;
    double hitStart;  // fractions of the duration; below 0 when the row has no hit window
    double hitEnd;
    uint8_t keepFacing;
    float pairContactEnd;  // fraction of the duration; 0 for the default
};

extern const MoveRow kMoveRows[kMoveCount];

// The weapon variant of a bare move and back; moves without a pair map to themselves.
MoveId WeaponVariantOf(MoveId bare);
MoveId BareMoveOf(MoveId variant);
