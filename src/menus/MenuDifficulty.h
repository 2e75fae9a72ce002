#pragma once
// The difficulty that starts a new story.
#include "ui/UIMenu.h"

#include <cstdint>

class UIButton;
struct ProfileRecord;

class MenuDifficulty : public UIMenu {
public:
    MenuDifficulty();
    void Create() override;
    int Update() override;

    // A new story at difficulty 1..4 in the profile: stats and story state start again,
    // unlocks and statistics stay.
    static void StartNewStory(ProfileRecord& p, int32_t difficulty);
    // The fighter the new story promises: one not yet unlocked.
    static int32_t DrawFighterReward(const ProfileRecord& p);

    UIButton* difficulty[4] = {};
    UIButton* backButton = nullptr;
};
