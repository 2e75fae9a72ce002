#pragma once
// The match settings of the next story fight, from the current profile. The slide show calls
// it right before it starts each story fight.
#include <cstdint>

void SetupStoryFight();
// The scale of a story opponent's power, defence and health by the story's difficulty; a
// damaged value is taken as the nearest difficulty.
float StoryDifficultyFactor(int32_t difficulty);
