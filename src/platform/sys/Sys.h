#pragma once
#include <cstdint>
#include <string>

// The system millisecond clock. Every millisecond reading in the game goes through
// SysMilliseconds so that tests can run the program on a clock of their own.
using SysClockFn = uint32_t (*)();
uint32_t SysMilliseconds();
// nullptr puts the real clock back.
void SysSetClock(SysClockFn clock);

// Hands the pages of freed heap memory back to the system: what a load built and dropped
// would otherwise stay resident.
void SysReleaseFreeMemory();

// The game's random generator: the classic 15-bit generator, 0..kRandMax.
constexpr int kRandMax = 32767;
int GameRand();
void GameSeed(uint32_t seed);
// The same generator on a state of its own, for what is only seen and heard: sounds play in
// real time and frames may go undrawn, so their draws must not move the fight's numbers.
int EffectRand();
void EffectSeed(uint32_t seed);

// A message box: always printed to stderr; shown through SDL when a display exists. 1 when the
// box was shown, 0 when it could not be (no display, no message system, boxes turned off).
enum MsgBoxKind { MsgBoxOk = 0 };
struct PlatformWindow;
int SysMessageBox(PlatformWindow* ownerWindow, const std::string& text, const std::string& caption,
                  MsgBoxKind kind = MsgBoxOk);
// Tests can suppress the windowed box (the text still goes to stderr).
void SysSetMessageBoxesShown(bool shown);
// The last box's text and caption, for tests.
const std::string& SysLastMessageBoxText();
const std::string& SysLastMessageBoxCaption();
