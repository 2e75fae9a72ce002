// What a fighter asks for in a frame: from the player's controls and their recent presses,
// from the computer opponent, or stand and idle.
#include "Fighter/Fighter.h"
#include "Fighter/FighterAI.h"
#include "Fighter/FighterBody.h"
#include "engine/input/Input.h"
#include "engine/input/Timer.h"
#include "engine/physics/FighterCollider.h"
#include "game/GameSettings.h"
#include "game/Weapon.h"
#include "platform/sys/Sys.h"
#include "profile/Profile.h"

namespace {

// In other phases Control asks neither the computer nor the player, and the fighter stands or
// idles.
constexpr int kFightPhase = 3;

// The presses run oldest first while inputHistory runs newest first, so the matching loop reverses
// the index.
struct ComboInput {
    int length;
    int32_t presses[5];  // oldest first
    MoveId attack;
};

// The row number is also the combo's number in IsComboUnlocked, so moving a row changes which
// unlock governs it.
constexpr ComboInput kCombos[12] = {
    {4, {CtrlForward, CtrlForward, CtrlBack, CtrlPunch1}, 131},
    {4, {CtrlBack, CtrlForward, CtrlBack, CtrlKick2}, 133},
    {4, {CtrlForward, CtrlDuck, CtrlKick2, CtrlKick1}, 135},
    {4, {CtrlForward, CtrlForward, CtrlBack, CtrlKick2}, 137},
    {4, {CtrlPunch1, CtrlPunch2, CtrlPunch2, CtrlJump}, 139},
    {4, {CtrlBack, CtrlBlock, CtrlPunch1, CtrlBlock}, 141},
    {5, {CtrlDuck, CtrlJump, CtrlPunch1, CtrlForward, CtrlPunch1}, 143},
    {5, {CtrlPunch1, CtrlKick1, CtrlBlock, CtrlPunch1, CtrlBack}, 145},
    {5, {CtrlForward, CtrlKick1, CtrlKick1, CtrlKick2, CtrlDuck}, 147},
    {5, {CtrlPunch1, CtrlDuck, CtrlPunch2, CtrlBlock, CtrlPunch1}, 149},
    {5, {CtrlBlock, CtrlKick1, CtrlBack, CtrlForward, CtrlBack}, 151},
    {5, {CtrlPunch2, CtrlForward, CtrlPunch1, CtrlForward, CtrlPunch2}, 153},
};
// Rows below this index need no weapon; the rest need a held weapon with reach above zero.
constexpr int kBareCombos = 6;
constexpr uint32_t kRunTapMs = 250;
// Measured from the combo's first press to now, not between presses.
constexpr uint32_t kComboMs = 500;
constexpr uint32_t kWeaponComboMs = 625;

}  // namespace

// Must set the front collider flag before asking for a move, since ControlRequest reads it to
// refuse steps forward.
void CFighter::Control() {
    if (!modelLoaded || InRagdoll()) return;
    MoveId R = MoveStand;
    // Idle moves need empty hands. With a weapon the timer keeps falling below zero, so an idle
    // can start as soon as the weapon is gone.
    if (idleTimer < 0 && !weapon) R = MoveIdle1 + GameRand() % 4;
    if (distance < 0.75f && !MoveIsCombo(MoveNone) && collider) collider->flags[ColliderFront] = 1;
    if (g_GameSettings.phase == kFightPhase) {
        if (controller == ControllerComputer) {
            // MoveNone from the computer keeps the stand or idle chosen above.
            MoveId wanted = ai ? ai->Decide() : MoveNone;
            if (wanted != MoveNone) R = wanted;
        } else if (controller == ControllerPlayer1 || controller == ControllerPlayer2) {
            R = ControlRequest(controller, R);
        }
    }
    SetMove(R);
    // Any request but standing, an idle included, restarts the wait at 20 to 29.
    if (R != MoveStand)
        idleTimer = float(20 + GameRand() % 10);
    else
        idleTimer -= float(g_Timer.GetDelta());
}

// Rules run from weakest to strongest and each match overwrites R, so the order of the lines is
// the priority. With forward and back both held and free, the step back wins. The incoming R
// survives if nothing matches.
int CFighter::ControlRequest(int player, int R) {
    // The bare form lets the rules below compare against one set of move ids whatever weapon is
    // held. The real move is put back before the return, so an early return in between would leave
    // the wrong move playing.
    const MoveId kept = currentMove;
    currentMove = ToBareMove(currentMove);
    const MoveId cur = currentMove;

    // Later events are pushed in front, leaving the newest press at index 0. Combos read back to
    // index 4.
    for (int i = 0; i < g_InputEventCount; ++i) {
        InputEvent e = InputGetEvent(i, player);
        if (e.code == 0) continue;
        for (int j = kInputHistory - 1; j > 0; --j) inputHistory[j] = inputHistory[j - 1];
        inputHistory[0] = {e.code, e.time};
    }

    auto down = [&](int code) { return InputActionDown(code, player); };
    auto pressed = [&](int code) { return InputActionPressed(code, player); };
    // Without a collider all four directions count as free.
    const uint8_t* flags = collider ? collider->flags : nullptr;
    const bool leftFree = !flags || !flags[ColliderLeft];
    const bool rightFree = !flags || !flags[ColliderRight];
    const bool backFree = !flags || !flags[ColliderBack];
    const bool frontFree = !flags || !flags[ColliderFront];
    // An id outside the table falls back to the MoveNone row to keep the index in range.
    const bool curBlock = moves[cur < kMoveCount ? cur : MoveNone].flags & MoveBlock;
    const bool curLocomotion = moves[cur < kMoveCount ? cur : MoveNone].flags & MoveLocomotion;
    const uint32_t nowMs = g_Timer.GetNowMs();

    if (pressed(CtrlWeapon) && weapon) R = MoveThrow;
    if (pressed(CtrlWeapon) && !weapon && FindNearestWeapon(-1)) R = MovePick;
    if (down(CtrlLeft) && leftFree) R = MoveStepLeft;
    if (down(CtrlRight) && rightFree) R = MoveStepRight;
    // A run, once started, goes on while forward is held.
    if (down(CtrlForward) && frontFree) R = cur == MoveRun ? MoveRun : MoveStepForward;
    if (down(CtrlBack) && backFree) R = MoveStepBack;
    if (down(CtrlJump)) R = MoveJumpUp;
    if (down(CtrlJump) && down(CtrlForward) && frontFree) R = MoveJumpForward;
    if (cur == MoveRun && down(CtrlJump) && down(CtrlForward) && frontFree) R = MoveRunningJump;
    if (down(CtrlJump) && down(CtrlBack) && backFree) R = MoveJumpBack;
    const int32_t attackKeys[4] = {CtrlPunch1, CtrlPunch2, CtrlKick1, CtrlKick2};
    // Attacks in the air accept a held key, so one pressed before take-off still counts; on the
    // ground a fresh press is needed. If several keys match, the last in attackKeys wins.
    if (cur == MoveJumpUp) {
        const MoveId jumpAttacks[4] = {99, 105, 111, 115};
        for (int i = 0; i < 4; ++i)
            if (down(attackKeys[i])) R = jumpAttacks[i];
    } else if (cur == MoveJumpForward || cur == MoveRunningJump) {
        const MoveId jumpAttacks[4] = {119, 121, 123, 123};
        for (int i = 0; i < 4; ++i)
            if (down(attackKeys[i])) R = jumpAttacks[i];
    } else {
        const MoveId attacks[4] = {29, 36, 42, 46};
        for (int i = 0; i < 4; ++i)
            if (pressed(attackKeys[i])) R = attacks[i];
    }
    // Overrides a standing attack chosen above, so crouched attacks need the duck move to be
    // playing already.
    if (down(CtrlDuck)) R = MoveDuck;
    if (cur == MoveDuck) {
        if (pressed(CtrlWeapon) && weapon) R = MoveDuckThrow;
        if (pressed(CtrlWeapon) && !weapon && FindNearestWeapon(-1)) R = MoveDuckPick;
        const MoveId duckAttacks[4] = {71, 77, 83, 87};
        for (int i = 0; i < 4; ++i)
            if (pressed(attackKeys[i])) R = duckAttacks[i];
    }
    if (down(CtrlBlock)) R = MoveBlockHold;
    // The raising move is asked for until the current move has the block flag, then the hold, and
    // the lowering move on release.
    if (down(CtrlBlock) && !curBlock) R = MoveBlockOn;
    if (!down(CtrlBlock) && (cur == MoveBlockHold || cur == MoveBlockOn)) R = MoveBlockOff;
    // Duck then block gives MoveDuckBlockOn first, then MoveDuckBlock once the current move
    // blocks. From standing or walking this is skipped, and the standing block applies.
    if (cur != MoveStand && !curLocomotion && down(CtrlBlock) && down(CtrlDuck)) {
        R = MoveDuckBlock;
        if (!curBlock) R = MoveDuckBlockOn;
    }
    if (cur != MoveStand && !curLocomotion && !down(CtrlBlock) && down(CtrlDuck) &&
        (cur == MoveDuckBlock || cur == MoveDuckBlockOn))
        R = MoveDuckBlockOff;
    // The time runs from the first of the two taps. After 250 ms the run lasts through the held
    // forward key above.
    if (inputHistory[0].code == CtrlForward && inputHistory[1].code == CtrlForward &&
        nowMs - inputHistory[1].time < kRunTapMs && frontFree)
        R = MoveRun;
    for (int c = 0; c < 12; ++c) {
        const ComboInput& combo = kCombos[c];
        if (c >= kBareCombos && !(weapon && weapon->reach > 0)) continue;
        bool match = true;
        // For a row of four, presses[0] is compared with inputHistory[3] and presses[3] with
        // inputHistory[0], so any extra press in between breaks the combo.
        for (int i = 0; i < combo.length; ++i)
            if (inputHistory[combo.length - 1 - i].code != combo.presses[i]) match = false;
        uint32_t window = c < kBareCombos ? kComboMs : kWeaponComboMs;
        if (match && nowMs - inputHistory[combo.length - 1].time < window &&
            g_Profiles.IsComboUnlocked(c, -1))
            R = combo.attack;
    }

    // No combo starts while the opponent is still in the reaction to one; the fighter stands
    // instead.
    if (MoveIsCombo(R) && opponent && opponent->MoveIsCombo(MoveNone) &&
        opponent->MoveIsReaction(MoveNone))
        R = ToWeaponMove(MoveStand);
    currentMove = kept;
    return R;
}
