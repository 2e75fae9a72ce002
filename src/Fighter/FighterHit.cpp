// Whether the attack being played lands, and what it does to the opponent.
#include "Fighter/Fighter.h"
#include "game/GameSettings.h"
#include "game/Weapon.h"
#include "profile/Profile.h"

#include <algorithm>

namespace {

// What one resolved attack does.
struct HitOutcome {
    // Stays false when a block comes too early to count; CheckHit then leaves the attack pending.
    bool resolved = false;
    bool blocked = false;
    // The move the opponent is made to play.
    MoveId reaction = 0;
    float damage = 0;
    // The opponent loses its weapon.
    bool drop = false;
    bool quickGameRule = false;
};

HitOutcome Hit(MoveId reaction, float damage, bool drop = false) {
    HitOutcome o;
    o.resolved = true;
    o.reaction = reaction;
    o.damage = damage;
    o.drop = drop;
    return o;
}

// A blocked attack never knocks the weapon away, as drop keeps its default.
HitOutcome Blocked(MoveId reaction, float damage) {
    HitOutcome o = Hit(reaction, damage);
    o.blocked = true;
    return o;
}

// Guards the index into the profile's weaponUses; null and types outside the table aren't counted.
bool CountableWeapon(const CWeapon* w) {
    return w && w->type >= 0 && w->type < kProfileWeaponSlots;
}

// Bare move ids whose strength gains the held weapon's damage bonus. The caller converts the move
// first, so weapon variants are matched through their bare form.
bool StrengthTakesWeapon(MoveId bare) {
    for (MoveId m : {29, 36, 99, 119, 71, 77, 143, 145, 147, 149, 151, 153})
        if (m == bare) return true;
    return false;
}

}  // namespace

// Meant to be called repeatedly during an attack. A return before the end leaves attackPending
// set, so the attack can still land on a later call if the opponent rises, lands or comes into
// reach within the hit window. Resolving it clears the flag, so one attack lands at most once.
void CFighter::CheckHit() {
    if (!attackPending) return;
    const MoveId m = currentMove;
    // A different attack breaks the streak, even if it then misses.
    if (m != MovePunch1R && m != MovePunch1L) punch1Streak = 0;
    if (m != MoveKick1 && m != MoveKick1Weapon) kick1Streak = 0;
    if (!opponent || !modelLoaded) return;
    if (distance > GetReach(m)) return;
    const MoveDef& row = Row(m);
    const double elapsed = now - moveStart;
    if (elapsed < row.hitStart || elapsed > row.hitEnd) return;

    CFighter& o = *opponent;
    const double T = row.duration;
    // Height of the opponent's pelvis above its own position. It tells a deep crouch from one just
    // starting, and a high jump from a low one.
    const float h = o.Pelvis().y - o.position[1];
    const uint32_t pf = o.Row(MoveNone).flags;
    const bool duck = pf & MoveDucking, block = pf & MoveBlock, stand = pf & MoveStanding,
               air = pf & MoveAirborne;
    const bool standBlock = stand && block, duckBlock = duck && block;
    float S = strength;
    if (weapon && StrengthTakesWeapon(ToBareMove(m))) S += weapon->damageBonus;
    float D = o.defence + (o.weapon ? o.weapon->defenceBonus : 0.0f);
    // N is the damage of a clean hit and B of a blocked one, and defence cuts B five times as
    // fast. With S = 10 and D = 1, N is 11.7 and B is 3.25; at D = 2, N is 10.4 and B is 0. The
    // max stops high defence from turning damage into healing.
    const float N = 1.3f * S * std::max(0.0f, 1 - 0.1f * D);
    const float B = 0.65f * S * std::max(0.0f, 1 - 0.5f * D);

    HitOutcome out;
    // Index into the profile's attackUses, shared by variants of the same attack.
    int k = -1;
    bool weaponRow = false;   // the hit cases count the attacker's weapon
    bool blockCounts = true;  // a blocked case counts the defender's weapon
    // The block counts once this fraction of the move has passed. With a duration of 1 and a
    // fraction of 0.45, a block seen at 0.3 resolves nothing, and dropping it before a later call
    // lets the full hit in.
    auto timedBlock = [&](double fraction, MoveId reaction, float damage) {
        // A block seen early leaves the attack pending.
        if (elapsed > fraction * T) out = Blocked(reaction, damage);
    };
    switch (m) {
        case 29:
        case 30:
            k = 0;
            // A low enough crouch goes under the attack. At a greater height a ducking opponent is
            // still hit, or blocks below.
            if (duck && h <= 0.7f) return;
            if (block) {
                out = Blocked(8, B);
                punch1Streak = 0;
            } else if (air && h > 1.4f) {
                out = Hit(85, N);
                // Four plain hits in a row raise the streak from 0 to 4, and the fifth deals
                // double damage with its own reaction. Blocks and hits on a high airborne opponent
                // start it over.
                punch1Streak = 0;
            } else if (punch1Streak == 4) {
                out = Hit(113, 2 * N);
                lockUntil += 0.3f;
                punch1Streak = 0;
            } else {
                out = Hit(32, N);
                // The lock grows with the streak: 0, 0.04, 0.08 and 0.12 over the four plain hits.
                lockUntil += 0.04f * float(punch1Streak);
                punch1Streak += 1;
            }
            break;
        case 31:
            k = 1;
            weaponRow = true;
            // Any crouch avoids this one, whatever the height.
            if (duck) return;
            if (standBlock)
                out = Blocked(8, 2 * B);
            else
                out = air && h > 1.3f ? Hit(93, 2 * N, true) : Hit(101, 2 * N);
            break;
        case 36:
            k = 1;
            if (duck && h <= 0.6f) return;
            if (block)
                out = Blocked(10, 1.2f * B);
            else
                out = air && h > 1.4f ? Hit(85, 1.2f * N) : Hit(38, 1.2f * N);
            break;
        case 37:
            k = 1;
            weaponRow = true;
            if (duck) return;
            if (standBlock)
                out = Blocked(10, 2 * B);
            else
                out = air && h > 1.3f ? Hit(93, 2 * N, true) : Hit(40, 2 * N);
            break;
        case 42:
        case 43:
            k = 2;
            // A standing block leaves the kick streak as it is, while a ducking block or a hit on
            // a low crouch clears it.
            if (standBlock) {
                out = Blocked(10, B);
            } else if (duckBlock) {
                out = Blocked(62, B);
                kick1Streak = 0;
            } else if (duck && h < 0.8f) {
                out = Hit(53, N);
                // After three plain kicks the next one plays reaction 85 for the same damage, and
                // the count restarts.
                kick1Streak = 0;
            } else if (kick1Streak >= 3) {
                out = Hit(85, N);
                kick1Streak = 0;
            } else {
                kick1Streak += 1;
                out = Hit(44, N);
            }
            break;
        case 46:
        case 47:
            k = 3;
            // The two block stances need different reactions, as the opponent must stay standing
            // or crouched.
            if (standBlock)
                out = Blocked(9, B);
            else if (duckBlock)
                out = Blocked(61, B);
            else
                out = duck && h < 0.8f ? Hit(52, N) : Hit(48, N);
            break;
        case 71:
            k = 8;
            // A high enough jump clears this low attack.
            if (air && h >= 1.3f) return;
            if (duckBlock)
                out = Blocked(60, B);
            else
                out = duck && h < 0.8f ? Hit(51, N) : Hit(73, N);
            break;
        case 72:
            k = 8;
            weaponRow = true;
            if (air && h >= 1.3f) return;
            if (duckBlock)
                out = Blocked(62, 2 * B);
            else
                out = duck && h < 0.8f ? Hit(53, 2 * N) : Hit(44, 2 * N);
            break;
        case 77:
            k = 9;
            if (duck && h <= 0.8f) return;
            // A ducking block gives no protection here: above the height limit it takes the full
            // hit.
            out = standBlock ? Blocked(9, 1.2f * B) : Hit(79, 1.2f * N);
            break;
        case 78:
            k = 9;
            if (air && h >= 1.3f) return;
            if (duckBlock) {
                out = Blocked(61, 2 * B);
            } else if (duck && h < 0.8f) {
                out = Hit(52, 2 * N);
                weaponRow = true;
            } else {
                out = Hit(81, 2 * N);
            }
            break;
        case 83:
        case 84:
            k = 10;
            if (air && h >= 1.3f) return;
            if (duckBlock)
                out = Blocked(60, 1.3f * B);
            else
                out = duck && h < 0.8f ? Hit(51, 1.3f * N) : Hit(85, 1.3f * N);
            break;
        case 87:
        case 88:
            k = 11;
            // There is no block case: staying out of reach or jumping to 1.0 or higher avoids it.
            if (air && h >= 1.0f) return;
            out = Hit(89, 1.5f * N);
            lockUntil += 0.5f;
            break;
        case 99:
        case 119:
            k = 4;
            if (duck && h <= 0.8f) return;
            if (block)
                out = Blocked(8, 1.3f * B);
            else
                out = air && h > 1.3f ? Hit(93, 1.3f * N, true) : Hit(101, 1.3f * N);
            break;
        case 100:
        case 120:
            k = 4;
            weaponRow = true;
            if (duck && h <= 0.8f) return;
            if (block)
                out = Blocked(8, 2 * B);
            else
                out = air && h > 1.3f ? Hit(93, 2 * N, true) : Hit(103, 2 * N);
            break;
        case 105:
        case 121:
            k = 5;
            // Blocking this attack doesn't add to the use count of the defender's weapon.
            blockCounts = false;
            if (duck && h <= 0.8f) return;
            if (block)
                out = Blocked(8, 1.3f * B);
            else
                out = air && h > 1.3f ? Hit(93, 1.3f * N, true) : Hit(107, 1.3f * N);
            break;
        case 106:
        case 122:
            k = 5;
            weaponRow = true;
            if (duck && h <= 0.8f) return;
            // Taken from N instead of B, so it still hurts when defence has brought B to 0: with S
            // = 10 and D = 2 it costs 2.08.
            if (block)
                out = Blocked(8, 0.2f * N);
            else
                out = air && h > 1.3f ? Hit(93, 2 * N, true) : Hit(109, 2 * N);
            break;
        case 111:
        case 112:
        case 123:
        case 124:
        case 125:
        case 126:
            k = 6;
            if (duck && h <= 0.8f) return;
            if (block)
                out = Blocked(8, 1.5f * B);
            else
                out = air && h > 1.3f ? Hit(93, 1.5f * N, true) : Hit(113, 1.5f * N);
            break;
        case 115:
        case 116:
            k = 7;
            if (duck && h <= 0.8f) return;
            if (block)
                out = Blocked(9, 1.6f * B);
            else
                out = air && h > 1.3f ? Hit(93, 1.6f * N, true) : Hit(117, 1.6f * N);
            // Set for both outcomes; the rule below treats blocked and landed attacks differently.
            out.quickGameRule = true;
            break;
        case 131:
            k = 12;
            if (duck && h <= 0.8f) return;
            // The combo cases multiply N several times over, but most can still be blocked for B
            // or less.
            out = block ? Blocked(8, B) : Hit(132, 4 * N, true);
            break;
        case 133:
            k = 13;
            if (duck && h <= 0.8f) return;
            if (block)
                timedBlock(0.45, 8, 0.2f * N);
            else
                out = Hit(134, 3 * N);
            break;
        case 135:
            k = 14;
            // No stance or height check: within reach and the hit window this lands even on a
            // blocking opponent.
            out = Hit(136, 4.5f * N);
            break;
        case 137:
            k = 15;
            if (duck && h <= 0.8f) return;
            out = block ? Blocked(8, B) : Hit(138, 5.5f * N, true);
            break;
        case 139:
            k = 16;
            if (duck && h <= 0.8f) return;
            out = block ? Blocked(8, B) : Hit(140, 4.5f * N, true);
            break;
        case 141:
            k = 17;
            if (duck && h <= 0.8f) return;
            if (block)
                timedBlock(0.09, 8, B);
            else
                out = Hit(142, 6 * N, true);
            break;
        case 143:
        case 145:
        // Three combos that differ in reaction, damage factor and profile index but share the
        // crouch and block rules.
        case 153: {
            k = m == 143 ? 18 : m == 145 ? 19 : 23;
            weaponRow = true;
            if (duck && h <= 0.8f) return;
            MoveId def = m == 143 ? 144 : m == 145 ? 146 : 154;
            float hit = m == 143 ? 6.5f : m == 145 ? 5.0f : 5.5f;
            if (block)
                timedBlock(0.16, 8, B);
            else
                out = Hit(def, hit * N, true);
            break;
        }
        case 147:
            k = 20;
            weaponRow = true;
            if (duck && h <= 0.8f) return;
            if (block)
                timedBlock(0.12, 10, B);
            else
                out = Hit(148, 6.5f * N, true);
            break;
        case 149:
            k = 21;
            weaponRow = true;
            // Even a small hop avoids it, but a block doesn't.
            if (air && h >= 0.3f) return;
            out = Hit(150, 4.5f * N, true);
            break;
        case 151:
            k = 22;
            weaponRow = true;
            // Tests height in any stance, not just in the air.
            if (h >= 1.3f) return;
            if (standBlock)
                timedBlock(0.16, 8, B);
            else if (duckBlock)
                timedBlock(0.16, 60, B);
            else
                out = Hit(152, 4 * N, true);
            break;
        // Other moves have no hit rule and stay pending.
        default:
            return;
    }
    if (!out.resolved) return;

    // The opponent's stance flags were read before this, since the reaction can replace the move
    // they came from.
    o.SetMove(out.reaction);
    o.health -= out.damage;
    // At IQ 100 in the one-player quick game, a landed attack from this group puts the opponent's
    // health at -1 whatever was left. A block costs a quarter of p1Health on top of the normal
    // damage: 25 more if that is 100.
    if (out.quickGameRule && controller != ControllerPlayer1 &&
        g_GameSettings.mode == GameModeQuickOnePlayer && g_GameSettings.aiIq == 100) {
        if (out.blocked)
            o.health -= 0.25f * g_GameSettings.p1Health;
        else
            o.health = -1;
    }
    if (out.drop) o.DropWeapon();

    // Landed hits are counted for player 1 as attacker. Blocks are counted when someone else
    // attacks, and credit the defender's weapon.
    if (ProfileRecord* p = g_Profiles.GetProfile(-1)) {
        if (out.blocked) {
            if (blockCounts && controller != ControllerPlayer1 && CountableWeapon(o.weapon))
                p->weaponUses[o.weapon->type] += 1;
        } else if (controller == ControllerPlayer1) {
            if (weaponRow && CountableWeapon(weapon)) p->weaponUses[weapon->type] += 1;
            if (k >= 0) p->attackUses[k] += 1;
        }
    }
    attackPending = 0;
}
