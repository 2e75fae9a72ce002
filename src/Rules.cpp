/*
 * Runs a match as a state machine: each call of Rules adds the frame time to g_RulesTimer and
 * hands the frame to the handler of the current phase. A match goes from start through intro and
 * count-in to the fight; a finished round leads back to the count-in, a finished game to the
 * game-over phase. A won story fight then passes through the unlock phases and the profile update,
 * while other games end at the game menu. Phase, round and win counts live in g_GameSettings, and
 * handlers zero the timer before a phase that measures time. Fighters, profile and screens may
 * each be missing.
 */
#include "Rules.h"

#include <algorithm>

#include "Common.h"
#include "Fighter/Fighter.h"
#include "Fighter/FighterBody.h"
#include "engine/input/Timer.h"
#include "engine/render/Render.h"
#include "game/Camera.h"
#include "game/GameSettings.h"
#include "game/Weapon.h"
#include "game/World.h"
#include "platform/sys/Sys.h"
#include "profile/Profile.h"

// Seconds since the last reset, which for the timed phases is the time spent in the phase.
float g_RulesTimer = 0;

namespace {

// Start and end poses are ranges: 155 to 158 open a game and 161 to 163 close it, so a random
// offset is added to the first of each. 159 and 160 are single moves.
constexpr MoveId kMoveStand = 0, kMoveStartGame = 155, kMoveEndRound1 = 159, kMoveEndRound2 = 160,
                 kMoveEndGame = 161;
constexpr int32_t kKmiot = FighterKmiot;

// __LINE__ expands here, so all these messages carry the same line number; the text tells them
// apart.
void Say(const char* message) {
    Trace(message, "Rules", "Rules", __LINE__);
}

GameSettings& S() {
    return g_GameSettings;
}

// The current profile; a game without one counts nothing.
ProfileRecord* Profile() {
    return g_Profiles.GetProfile(-1);
}

bool IsSurvival() {
    return S().mode == GameModeSurvival;
}

bool IsPractice() {
    return S().mode == GameModePracticeOnePlayer || S().mode == GameModePracticeTwoPlayers;
}

bool WonStoryFight() {
    return S().mode == GameModeStory && S().p1RoundWins >= S().roundsToWin;
}

void BothAsk(MoveId id) {
    if (g_World.fighter1) g_World.fighter1->SetMove(id);
    if (g_World.fighter2) g_World.fighter2->SetMove(id);
}

void BothStart() {
    if (g_World.fighter1) g_World.fighter1->Start();
    if (g_World.fighter2) g_World.fighter2->Start();
}

// Called on each frame of the intro and the count-in, so the moves playing there cannot carry the
// fighters away from x = -2 and x = 2.
void HoldAtMarks() {
    if (g_World.fighter1) g_World.fighter1->SetPosition(-2, 0, 0);
    if (g_World.fighter2) g_World.fighter2->SetPosition(2, 0, 0);
}

float Health(CFighter* f) {
    return f ? f->health : 0;
}

// False for a missing fighter, whose health reads as 0: the fight phase asks for both, so absence
// alone does not lose a round.
bool Ragdoll(CFighter* f) {
    return f && f->body && f->body->ragdoll;
}

// As an argument, MoveNone stands for the move being played now.
bool InCombo(CFighter* f) {
    return f && f->MoveIsCombo(MoveNone);
}

bool HoldsWeapon(CFighter* f) {
    return f && f->weapon;
}

int32_t HeldWeaponType(CFighter* f) {
    return HoldsWeapon(f) ? f->weapon->type : WeaponNone;
}

void FreezeBody(CFighter* f, bool on) {
    if (f && f->body) f->body->Freeze(on);
}

const RulesScreens* g_screens = nullptr;

void ShowNotice(RulesNotice notice, int32_t item) {
    if (g_screens) g_screens->showNotice(notice, item);
}

// The constant exists for its initialiser: the comma expression registers Rules with the world
// during static initialisation, before any match runs.
const bool kWorldRulesSet = (SetWorldRules(Rules), true);

void PhaseStartFrame() {
    g_ScreenFade = 1;
    // This sets the phase back to PhaseStart, so the switch to PhaseIntro has to come after it.
    RulesStartNewGame();
    g_Camera.SetMode(CameraIntro);
    g_RulesTimer = 0;
    Say("start walki");
    S().phase = PhaseIntro;
    g_World.GiveStartWeapons();
    // The two opening poses always differ: b is a moved on by 1 to 3 places, modulo 4. With a = 3
    // and a second roll of 1, b = (1 + 1 + 3) % 4 = 1, giving moves 158 and 156.
    int a = GameRand() % 4;
    int b = (GameRand() % 3 + 1 + a) % 4;
    if (g_World.fighter1) g_World.fighter1->SetMove(static_cast<MoveId>(kMoveStartGame + a));
    if (g_World.fighter2) g_World.fighter2->SetMove(static_cast<MoveId>(kMoveStartGame + b));
}

void PhaseIntroFrame(float t) {
    // The picture fades in during the first second; the intro itself lasts seven.
    g_ScreenFade = std::max(0.0f, 1 - t);
    HoldAtMarks();
    if (t > 7.0f) {
        g_RulesTimer = 0;
        S().phase = PhaseCountIn;
        BothStart();
    }
}

void PhaseCountInFrame(float t) {
    // After a round the screen is still dark and fades in here. After the intro the fade is
    // already 0, and without the test the screen would turn dark again.
    if (g_ScreenFade > 0) g_ScreenFade = std::max(0.0f, 1 - t);
    HoldAtMarks();
    BothAsk(kMoveStand);
    // Both bars fill within a second. Player 1's stops at the fighter's real health, which
    // survival carries over from the last round: with 40 left of 100 it shows 30 at t = 0.3 and 40
    // from t = 0.4 on.
    S().p1ShownHealth = std::min(t * S().p1Health, Health(g_World.fighter1));
    S().p2ShownHealth = t * S().p2Health;
    // Practice does not wait for the bars once the picture is clear, so the final values are set
    // outright below.
    if (t > 1.0f || (g_ScreenFade <= 0 && IsPractice())) {
        S().p1ShownHealth = std::min(S().p1Health, Health(g_World.fighter1));
        S().p2ShownHealth = S().p2Health;
        g_RulesTimer = 0;
        Say(" GO !!!");
        S().phase = PhaseFight;
    }
}

// The round win must be added before this is called, because RulesEndGame reads the win counts to
// decide whether the game was won.
void EndTheGame(int32_t winner) {
    S().phase = PhaseGameOver;
    RulesEndGame();
    g_RulesTimer = 0;
    S().winner = winner;
}

void PhaseFightFrame() {
    CFighter* f1 = g_World.fighter1;
    CFighter* f2 = g_World.fighter2;
    g_ScreenFade = 0;
    S().p1ShownHealth = Health(f1);
    S().p2ShownHealth = Health(f2);
    bool survivalRunOver = false;
    // Health at 0 is not enough: the round ends once the body has gone limp and the opponent's
    // combo has played out, so a combo is not cut off halfway.
    if (S().p1ShownHealth <= 0 && Ragdoll(f1) && !InCombo(f2)) {
        Say("zawodnik 1 przegrał");
        BothStart();
        S().p2RoundWins += 1;
        if (IsSurvival()) {
            S().phase = PhaseGameOver;
            Say("zawodnik 2 wygrał w surwiwal");
            RulesEndGame();
            g_RulesTimer = 0;
            S().winner = 2;
            survivalRunOver = true;
        } else if (S().p2RoundWins < S().roundsToWin) {
            Say("zawodnik 2 wygrana runde");
            g_RulesTimer = 0;
            S().phase = PhaseRoundOver;
        } else {
            Say("zawodnik 2 wygrana gre");
            EndTheGame(2);
        }
    }
    // Both down in survival ends the run: player 1 cannot go on at no health, nor the game
    // count a second time.
    if (survivalRunOver) return;
    if (S().p2ShownHealth <= 0 && Ragdoll(f2) && !InCombo(f1)) {
        Say("Zawodnik 2 przegrał");
        BothStart();
        S().p1RoundWins += 1;
        if (IsSurvival()) {
            // Each round beyond the profile's record earns 3 points. With a record of 4 and a
            // fifth win, 3 points are added and the record becomes 5, so the same round is not
            // paid again.
            if (ProfileRecord* p = Profile(); p && S().p1RoundWins > p->bestSurvival) {
                p->survivalPoints += 3 * (S().p1RoundWins - p->bestSurvival);
                p->bestSurvival = S().p1RoundWins;
            }
            RulesEndGame();
            Say("zawodnik 1 wygrana runde w survival");
            g_RulesTimer = 0;
            S().phase = PhaseRoundOver;
        } else if (S().p1RoundWins < S().roundsToWin) {
            Say("zawodnik 1 wygrana runde");
            g_RulesTimer = 0;
            S().phase = PhaseRoundOver;
        } else {
            Say("zawodnik 1 wygrana gre");
            EndTheGame(1);
        }
    }
}

void PhaseRoundOverFrame(float t) {
    int r = GameRand() % 3;
    // A weapon in either fighter's hands forces the second end move; otherwise it comes up for one
    // roll in three.
    if (r == 0 || HoldsWeapon(g_World.fighter1) || HoldsWeapon(g_World.fighter2))
        BothAsk(kMoveEndRound2);
    else
        BothAsk(kMoveEndRound1);
    // The screen stays clear for two seconds and then darkens over the third: at t = 2.5 the fade
    // is 0.5. The count-in brings the picture back.
    g_ScreenFade = std::max(0.0f, t - 2);
    if (t > 3.0f) {
        S().phase = PhaseCountIn;
        g_RulesTimer = 0;
        RulesStartNewRound();
        Say("czekanie na rozpoczęcie kolejnej rundy");
    }
}

void PhaseGameOverFrame(float t) {
    bool won = WonStoryFight();
    // After a story win over this opponent only fighter 1 is given an end move; the other fighter
    // is asked for nothing.
    if (won && S().p2Type == kKmiot) {
        if (g_World.fighter1) g_World.fighter1->SetMove(kMoveEndRound2);
    } else {
        BothAsk(static_cast<MoveId>(kMoveEndGame + GameRand() % 3));
    }
    // The bodies stay frozen after the match; RulesStartNewGame releases them.
    if (t > 2.0f) {
        FreezeBody(g_World.fighter2, true);
        FreezeBody(g_World.fighter1, true);
    }
    if (t > 5.0f) {
        g_RulesTimer = 0;
        // Only a won story fight goes on to the unlocks. PhaseFinished has no handler, so the
        // rules then stand still until another game sets the phase.
        if (won) {
            S().phase = PhaseUnlockLocation;
            Say("End Game");
        } else {
            S().phase = PhaseFinished;
            if (g_screens) g_screens->showGameMenu();
        }
    }
}

// The unlock phases take one frame each and always move on, whether or not something was unlocked.
// The notice and the profile flag go together under the test for not yet unlocked, so an item is
// announced once.
void PhaseUnlockLocationFrame() {
    ProfileRecord* p = Profile();
    int32_t location = S().location;
    if (p && !g_Profiles.IsLocationUnlocked(location, -1) && S().p2Type != kKmiot) {
        Say("nowa lokalizacja");
        ShowNotice(NoticeLocation, location);
        p->locationUnlocked[location] = 1;
    }
    S().phase = PhaseUnlockFighter;
}

void PhaseUnlockFighterFrame() {
    ProfileRecord* p = Profile();
    int32_t type = S().p2Type;
    // Beating a fighter is not enough to unlock it: the type must also be the reward the profile
    // names for the story.
    if (p && type == p->storyFighterReward && !g_Profiles.IsFighterUnlocked(type, -1) &&
        type != kKmiot) {
        Say("nowy zawodnik");
        ShowNotice(NoticeFighter, type);
        p->fighterUnlocked[type] = 1;
    }
    S().phase = PhaseUnlockWeapon;
}

void PhaseUnlockWeaponFrame() {
    ProfileRecord* p = Profile();
    // What counts is the weapon player 1 still holds at the end, not the one chosen in the
    // settings.
    int32_t type = HeldWeaponType(g_World.fighter1);
    if (p && type != WeaponNone && !g_Profiles.IsWeaponUnlocked(type, -1)) {
        Say("nowa broń");
        ShowNotice(NoticeWeapon, type);
        p->weaponUnlocked[type] = 1;
    }
    S().phase = PhaseUnlockCombo;
}

void PhaseUnlockComboFrame() {
    ProfileRecord* p = Profile();
    int32_t c = RulesOpponentCombo(S().p2Type, S().p1Type);
    // Combos from 6 up are learned only with a weapon in hand. Opponent type 3 gives combo 5,
    // which needs none; type 7 gives combo 10, which does.
    if (p && !g_Profiles.IsComboUnlocked(c, -1) && (c < 6 || HoldsWeapon(g_World.fighter1))) {
        Say("nowy kombos");
        p->comboUnlocked[c] = 1;
        ShowNotice(NoticeCombo, c);
    }
    // The timer kept running through the unlock frames, and the next phase measures its fade from
    // 0.
    g_RulesTimer = 0;
    S().phase = PhaseProfileUpdate;
}

void PhaseProfileUpdateFrame(float t) {
    if (t < 1.0f) {
        g_ScreenFade = t;
        return;
    }
    Say("aktualizacja danych profilu");
    // Leaving the phase before the booking makes sure that progress and points are added once per
    // won fight.
    S().phase = PhaseFinished;
    if (ProfileRecord* p = Profile()) {
        p->storyWeapon = HeldWeaponType(g_World.fighter1);
        p->storyProgress += 1;
        p->points += 10;
    }
    g_Shell.exitToMenu();
}

}  // namespace

int32_t RulesOpponentCombo(int32_t opponentType, int32_t playerType) {
    // The first six types map into combos 0 to 5, the next six into 6 to 11, so each of the twelve
    // teaches a different one.
    static const int32_t kCombo[12] = {0, 4, 2, 5, 1, 3, 6, 10, 8, 11, 7, 9};
    // Zul and Kmiot teach nothing of their own: the player's home arena numbers the combo.
    if (opponentType >= 0 && opponentType < 12) return kCombo[opponentType];
    return GetHomeLocation(playerType);
}

void Rules() {
    g_RulesTimer += static_cast<float>(g_Timer.GetDelta());
    // The handlers get this copy, so a reset of the timer inside one takes effect on the next
    // frame.
    float t = g_RulesTimer;
    switch (S().phase) {
        case PhaseStart:
            PhaseStartFrame();
            break;
        case PhaseIntro:
            PhaseIntroFrame(t);
            break;
        case PhaseCountIn:
            PhaseCountInFrame(t);
            break;
        case PhaseFight:
            PhaseFightFrame();
            break;
        case PhaseRoundOver:
            PhaseRoundOverFrame(t);
            break;
        case PhaseGameOver:
            PhaseGameOverFrame(t);
            break;
        case PhaseUnlockLocation:
            PhaseUnlockLocationFrame();
            break;
        case PhaseUnlockFighter:
            PhaseUnlockFighterFrame();
            break;
        case PhaseUnlockWeapon:
            PhaseUnlockWeaponFrame();
            break;
        case PhaseUnlockCombo:
            PhaseUnlockComboFrame();
            break;
        case PhaseProfileUpdate:
            PhaseProfileUpdateFrame(t);
            break;
        default:
            break;
    }
}

void RulesStartNewGame() {
    Trace(" ", "Rules", "RulesStartNewGame", __LINE__);
    if (ProfileRecord* p = Profile()) p->gamesPerLocation[S().location] += 1;
    S().phase = PhaseStart;
    // The round count must be 0 before RulesStartNewRound below, which picks the survival opponent
    // and difficulty from it.
    S().round = 0;
    S().overlayOpen = 0;
    S().p1RoundWins = 0;
    S().p2RoundWins = 0;
    S().winner = 0;
    // In survival this is the one place that fills player 1's health; RulesStartNewRound leaves it
    // alone so that damage carries over between rounds.
    if (g_World.fighter1) g_World.fighter1->health = S().p1Health;
    if (g_World.fighter2) g_World.fighter2->health = S().p2Health;
    FreezeBody(g_World.fighter1, false);
    FreezeBody(g_World.fighter2, false);
    RulesStartNewRound();
}

void RulesStartNewRound() {
    Trace(" ", "Rules", "RulesStartNewRound", __LINE__);
    if (!IsSurvival()) {
        S().p1ShownHealth = 0;
        if (g_World.fighter1) g_World.fighter1->health = S().p1Health;
    } else {
        // The ladder has a thirteenth step only once Zul is unlocked, and it repeats from the
        // start when it runs out: with 12 steps, round 13 uses entry 1.
        int n = g_Profiles.IsFighterUnlocked(FighterZul, -1) ? 13 : 12;
        int32_t column = S().p1Type >= 0 && S().p1Type < kCharacterCount ? S().p1Type : 0;
        int32_t type = SurvivalLadder[column][S().round % n];
        // The first round keeps the opponent that was loaded with the match.
        if (S().round != 0 && g_World.fighter2) g_World.fighter2->SetType(type);
        // Difficulty starts at row 3 and rises by one row per round, staying on the last row once
        // it gets there.
        const int32_t* row = DifficultyLadder[std::min(S().round + 3, kDifficultyRows - 1)];
        S().aiIq = row[DiffIq];
        S().p2Defense = static_cast<float>(row[DiffDefense]);
        S().p2Power = static_cast<float>(row[DiffPower]);
        S().p2Health = static_cast<float>(row[DiffHealth]);
        S().aiReactionDelay = static_cast<float>(row[DiffDelay]);
    }
    S().p2ShownHealth = 0;
    // This has to follow the survival branch, which may just have replaced p2Health.
    if (g_World.fighter2) g_World.fighter2->health = S().p2Health;
    // Raised last, so the code above counts rounds from 0 while a running match shows the first
    // round as 1.
    S().round += 1;
    BothStart();
}

// Slot 0 counts story, 1 survival and 2 one-player quick fights; other modes leave the statistics
// alone.
void RulesEndGame() {
    Trace(" ", "Rules", "RulesEndGame", __LINE__);
    ProfileRecord* p = Profile();
    if (!p) return;
    switch (S().mode) {
        case GameModeStory:
            p->fights[0] += 1;
            if (S().p1RoundWins >= S().roundsToWin) p->wins[0] += 1;
            break;
        // Survival comes here after each round. Player 2 has no round win until the run is lost,
        // so each round won counts as a fight and a win, and the losing one as a fight only.
        case GameModeSurvival:
            p->fights[1] += 1;
            if (S().p2RoundWins == 0) p->wins[1] += 1;
            break;
        case GameModeQuickOnePlayer:
            p->fights[2] += 1;
            if (S().p1RoundWins >= S().roundsToWin) p->wins[2] += 1;
            break;
        default:
            break;
    }
}

// The pointer is stored as it is, so the table must stay alive while the rules run; null turns off
// the notices and the game menu.
void SetRulesScreens(const RulesScreens* screens) {
    g_screens = screens;
}
