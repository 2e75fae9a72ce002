/*
 * Runs the story's contents page: chapters to replay, a button to continue and one to start anew.
 * Everything depends on the current profile, which is read afresh each frame; without a story in
 * it the page closes itself. A new story first passes the yes/no question, tracked by newPending,
 * and then the difficulty menu. While that question is open the page's own buttons are not polled.
 */
#include "menus/MenuSpis.h"

#include "engine/input/Timer.h"
#include "game/GameSettings.h"
#include "menus/MenuParts.h"
#include "menus/Menus.h"
#include "profile/Profile.h"
#include "ui/MenuManager.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

#include <algorithm>
#include <cmath>

bool MenuSpis::newPending = false;
// Progress must reach the number for the chapter to open: with 5 fights won, chapters 1 to 3 are
// open and the fourth waits for 7.
const int32_t MenuSpis::kChapterOpensAt[6] = {0, 1, 2, 7, 12, 13};

MenuSpis::MenuSpis() : UIMenu("spis") {
    Create();
}

void MenuSpis::Create() {
    texture = new UITexture("Textures\\menu\\spis.png", false);
    AddTexture(texture);
    page = AddImage(*this, 0, 50, 100, 924, 618, 0, 0, 1024, 768, texture);
    comicTitle =
        AddText(*this, -0.05f, 400, 170, 400, 80, GetMenuText(u"MK_COMIC", u"Komiksy :"), 0.9f);
    const float cx[6] = {450, 455, 445, 447, 457, 450};
    const float tilt[6] = {-0.03f, 0.04f, -0.05f, 0, 0.01f, 0.07f};
    for (int i = 0; i < 6; ++i) {
        // Text keys count chapters from 1 while the array counts from 0, hence i + 1.
        chapter[i] = AddButton(*this, tilt[i], cx[i], 210.0f + 60 * i, 300, 80,
                               Format("MK_CHAPTER%d", i + 1).c_str());
        chapter[i]->label->scale = 0.9f;
        chapter[i]->label->format = kUIFormatVCenter;
    }
    characterButton = AddButton(*this, -0.07f, 700, 570, 200, 80, u"MP_CHARACTER");
    characterButton->label->scale = 0.9f;
    backButton = AddWhiteButton(*this, -0.05f, 50, 600, 256, 100, u"M_BACK");
    newButton = AddWhiteButton(*this, 0.07f, 50, 500, 256, 100, u"MK_NEW");
    continueButton = AddWhiteButton(*this, -0.08f, 50, 400, 256, 100, u"MK_CONTINUE");
}

int MenuSpis::Update() {
    UIMenuManager& m = *g_MenuManager;
    const ProfileRecord* p = g_Profiles.GetProfile(-1);
    // A difficulty of 0 means no story has been begun. The test comes first because everything
    // below reads p.
    if (!p || p->storyDifficulty == 0) {
        Hide();
        return 0;
    }
    DrawControls();
    if (newPending) {
        const int answer = m.menuYesNo->Update();
        // Yes leads to the difficulty menu, no returns to the page; other results leave the
        // question open for the next frame.
        if (answer == 1) {
            newPending = false;
            m.menuDifficulty->Show();
        } else if (answer == 2) {
            newPending = false;
        }
        return 0;
    }
    UIMenu::Update();
    if (Pressed(backButton)) {
        Hide();
        return 0;
    }
    if (Pressed(newButton)) {
        newPending = true;
        m.menuYesNo->question->SetText(GetMenuText(u"MK_NEWQUESTION", nullptr), -1);
        DropFocus();
        return 0;
    }
    if (Pressed(continueButton)) {
        m.menuStory->Show();
        return 0;
    }
    if (Pressed(characterButton)) {
        m.menuCharacter->Show();
        return 0;
    }
    const int progress = p->storyProgress;
    // Set before the chapter buttons are polled below, so they follow the profile's progress in
    // the same frame.
    for (int i = 0; i < 6; ++i) Enable(chapter[i], progress >= kChapterOpensAt[i]);
    const bool canContinue = progress < kStoryFights;
    Enable(continueButton, canContinue);
    if (canContinue) {
        // The wave runs from 128 to 256. The cap at 255 matters because 256 would spill out of its
        // byte into the next colour channel.
        const int c = std::min(255, int(192.0 + 64.0 * std::sin(12.0 * g_Timer.GetTime())));
        // Green and blue move together under full red, so the label pulses between pale red and
        // white.
        continueButton->label->colour = 0xFFFF0000u | uint32_t(c) << 8 | uint32_t(c);
    } else {
        continueButton->label->colour = 0xFFFFFFFFu;
    }
    for (int i = 0; i < 6; ++i)
        if (Pressed(chapter[i])) {
            // ShowChapter takes the chapter number from 1, so button 0 opens chapter 1.
            m.menuStory->ShowChapter(i + 1);
            return 0;
        }
    return 0;
}

void MenuSpis::Show() {
    UIMenu::Show();
}
