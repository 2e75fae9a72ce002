#pragma once
// What a match needs in the working folder until the arenas' own data lands: the fighters,
// weapons, engine textures and effects from makedata, and a small lit yard as the arena of a
// location, with its loading picture.
#include <cstdint>
#include <string>

// The fighters, weapons, engine textures, cube maps, effects and language file; with
// pictures also the portraits.
bool WriteMatchData(const std::string& dir, bool pictures);
// A walled yard with crates and two weapons lying about, as the arena file of the location,
// with its loading picture and the loading frame.
bool WriteYardArena(const std::string& dir, int32_t location);
// A quick game for one player at the location, computer against computer once loaded.
void SetUpComputerMatch(int32_t location, int32_t roundsToWin);
// After Load: fighter 1 plays as the computer too.
void HandFighter1ToComputer();
// Before StartGame: both random generators seeded, and what the process carries from match to
// match (the game clock, the physics time not yet simulated, the computer's think clock and
// approach memory, the physics' own generator) put back as at start-up, so that a seed plays
// the same match whatever the process played before.
void SeedMatch(uint32_t seed);
