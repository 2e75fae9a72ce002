/*
 * Scrolls two tall pictures upward on a clock that Show resets, fading in at the start and out at
 * the end, and closes itself after kRunTime. Update advances the clock, and Place turns it into
 * picture positions. Enter checks the text typed so far against the code table and sets ranges of
 * unlock flags in the current profile.
 */
#include "menus/MenuCredits.h"

#include "engine/input/Input.h"
#include "engine/input/Timer.h"
#include "engine/sound/GameAudio.h"
#include "profile/Profile.h"
#include "ui/MenuManager.h"
#include "ui/UIControl.h"

#include <algorithm>

namespace {

constexpr int kEscape = 1, kEnter = 28;
constexpr float kScrollSpeed = 50, kScrollEnd = 75, kLastFade = 40, kRunTime = 80;

// std::fill excludes its end, hence the + 1: 18 and 19 set exactly two flags.
void Unlock(uint8_t* flags, int first, int last) {
    std::fill(flags + first, flags + last + 1, uint8_t(1));
}

}  // namespace

const CreditsCode kCreditsCodes[kCreditsCodeCount] = {
    {u"jumpylemon", CreditsCode::Weapons, 0, 16},
    {u"brightcanoe", CreditsCode::Locations, 0, 7},
    {u"glassharborfox", CreditsCode::Fighters, 0, 12},
    {u"quietpenguin", CreditsCode::Combos, 0, 11},
    {u"zestfulbarn", CreditsCode::Weapons, 18, 19},
};

void ApplyCreditsCodes(const char16_t* typed, ProfileRecord* profile) {
    // Without a current profile there is nothing to unlock, and the typed text is ignored.
    if (!profile) return;
    const std::u16string text(typed);
    for (const CreditsCode& c : kCreditsCodes) {
        if (text != std::u16string(c.code) + u"\r") continue;
        uint8_t* flags = c.what == CreditsCode::Weapons     ? profile->weaponUnlocked
                         : c.what == CreditsCode::Locations ? profile->locationUnlocked
                         : c.what == CreditsCode::Fighters  ? profile->fighterUnlocked
                                                            : profile->comboUnlocked;
        Unlock(flags, c.first, c.last);
    }
}

MenuCredits::MenuCredits() : UIMenu("credits") {
    Create();
}

void MenuCredits::Create() {
    backgroundTexture = new UITexture("Textures\\menu\\credits_bg.jpg", false);
    AddTexture(backgroundTexture);
    creditsTexture = new UITexture("Textures\\menu\\credits.png", false);
    AddTexture(creditsTexture);
    background = new UIImage(0, 0, 0, 1024, 768, 0, 0, 1024, 768, backgroundTexture, 1, 1, 0);
    AddControl(background);
    upperImage = new UIImage(0, 0, 0, 1024, 2048, 0, 0, 1024, 2048, creditsTexture, 1, 1, 0);
    AddControl(upperImage);
    lowerImage = new UIImage(0, 0, 0, 1024, 2048, 1024, 0, 1024, 2048, creditsTexture, 1, 1, 0);
    AddControl(lowerImage);
    Place();
}

void MenuCredits::Place() {
    const float t = std::min(elapsed, kScrollEnd);
    // Both start below the 768-high screen, the lower one 2048 further down so that it joins the
    // upper one. After 10 time units they stand at 268 and 2316.
    upperImage->y = 768 - kScrollSpeed * t;
    lowerImage->y = 2816 - kScrollSpeed * t;
}

int MenuCredits::Update() {
    elapsed += float(g_Timer.GetDelta());
    if (elapsed < kScrollEnd) Place();
    if (elapsed >= kRunTime) {
        Hide();
        return 0;
    }
    // Falls from 1 to 0 over the first time unit and rises from 0 to 1 between 79 and 80. The
    // switch at 40 is invisible because both formulas are clamped to 0 there.
    const float fade = elapsed < kLastFade ? 1 - elapsed : elapsed - (kRunTime - 1);
    if (g_MenuManager) g_MenuManager->SetFadeColor(std::clamp(fade, 0.0f, 1.0f), 0, 0, 0);
    DrawControls();
    UIMenu::Update();
    if (InputKeyPressed(kEscape)) {
        Hide();
        return 0;
    }
    if (InputKeyPressed(kEnter)) {
        ApplyCreditsCodes(g_TypedText, g_Profiles.GetProfile(-1));
        // Emptied after a failed try too, since leftover text would keep the next code from
        // matching exactly.
        g_TypedText[0] = 0;
    }
    return 0;
}

void MenuCredits::Show() {
    UIMenu::Show();
    elapsed = 0;
    // Puts the pictures back at the start before the first update, as they still stand where the
    // last run left them.
    Place();
    PlayMusic();
}

void MenuCredits::Hide() {
    UIMenu::Hide();
    PlayMusic();
}
