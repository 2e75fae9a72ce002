#pragma once
// The scrolling credits, shown over their own background with fades; codes typed here unlock
// content in the current profile.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;
struct ProfileRecord;

struct CreditsCode {
    enum What { Weapons, Locations, Fighters, Combos };
    const char16_t* code;
    What what;
    int first, last;  // the flags set, both ends included
};
constexpr int kCreditsCodeCount = 5;
extern const CreditsCode kCreditsCodes[kCreditsCodeCount];

// typed is the text typed up to and including the Enter's carriage return; only an exact
// match unlocks.
void ApplyCreditsCodes(const char16_t* typed, ProfileRecord* profile);

class MenuCredits : public UIMenu {
public:
    MenuCredits();
    void Create() override;
    int Update() override;
    void Show() override;
    void Hide() override;

    float elapsed = 0;

    UITexture* backgroundTexture = nullptr;
    UIImage* background = nullptr;
    UITexture* creditsTexture = nullptr;
    UIImage* upperImage = nullptr;
    UIImage* lowerImage = nullptr;

private:
    void Place();
};
