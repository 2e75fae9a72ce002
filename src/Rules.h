#pragma once
#include <cstdint>

// The steps of one game, kept in GameSettings::phase.
enum RulesPhase : int32_t {
    PhaseStart = 0,
    PhaseIntro = 1,
    PhaseCountIn = 2,
    PhaseFight = 3,
    PhaseRoundOver = 4,
    PhaseGameOver = 5,
    PhaseUnlockLocation = 6,
    PhaseUnlockFighter = 7,
    PhaseUnlockWeapon = 8,
    PhaseUnlockCombo = 9,
    PhaseProfileUpdate = 10,
    PhaseFinished = 11,
};

// The screens the rules open, handed in by the menus: the in-match menu at the end of a game
// and the notice of a new unlock.
enum RulesNotice { NoticeLocation, NoticeFighter, NoticeWeapon, NoticeCombo };
struct RulesScreens {
    void (*showGameMenu)();
    void (*showNotice)(RulesNotice notice, int32_t item);
};
void SetRulesScreens(const RulesScreens* screens);

// Seconds spent in the current phase.
extern float g_RulesTimer;

// One frame of the match rules: rounds, knockouts and the end of the game.
void Rules();
void RulesStartNewGame();
void RulesStartNewRound();
// Counts the game in the current profile's statistics.
void RulesEndGame();
// The combo a won story fight against this opponent teaches.
int32_t RulesOpponentCombo(int32_t opponentType, int32_t playerType);
