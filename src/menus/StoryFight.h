#pragma once
// The match settings of the next story fight, from the current profile. The slide show calls
// it right before it starts each story fight.

void SetupStoryFight();
