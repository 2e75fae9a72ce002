// The profile list, the character sheet and the statistics in scripted frames: what reaches
// the profile, what each sheet shows, and damaged values.
#include "menus/ScreenFixture.h"

#include "menus/MenuParts.h"
#include "ui/Text.h"

namespace {

// Key codes for Tap and TestPushKey. The letter keys give lower-case text, so kJ then kO types
// "jo".
constexpr int kBackspace = 14, kRightCtrl = 157, kJ = 36, kO = 24, kRight = 205, kSpace = 57;

using ProfileScreens = ScreenFixture;

TEST_F(ProfileScreens, ANewProfileArrivesTheFrameAfterOkAndBecomesCurrent) {
    MenuProfile& s = *M().menuProfile;
    s.Show();
    Frame();
    Press(s.newButton);
    ASSERT_TRUE(MenuProfile::panelOpen);
    EXPECT_EQ(s.nameEdit->visible, 1);
    EXPECT_EQ(s.newButton->enabled, 0) << "the list is closed while the panel is open";
    EXPECT_EQ(Narrow(s.nameEdit->GetText()), "Player");

    // Emptied, the name cannot be confirmed; a name of blanks neither.
    Press(s.nameEdit);
    ASSERT_TRUE(s.nameEdit->IsCaptured());
    // With right Ctrl held, a single backspace clears all six letters of "Player". Ctrl is let go
    // before the later backspace, which has only one blank to remove.
    TestPushKey(kRightCtrl, true);
    Tap(kBackspace);
    TestPushKey(kRightCtrl, false);
    Frame();
    EXPECT_EQ(Shown(s.nameEdit->text), u"");
    EXPECT_EQ(s.panelOk->enabled, 0);
    Tap(kSpace);
    Frame();
    EXPECT_EQ(s.panelOk->enabled, 0);
    // The blank is removed first, otherwise the stored name would begin with it and not equal
    // "jo".
    Tap(kBackspace);
    Tap(kJ);
    Tap(kO);
    // This Enter only ends the typing. The panel is confirmed separately below, once the field has
    // released the keyboard.
    Tap(kEnter);
    EXPECT_FALSE(s.nameEdit->IsCaptured());
    EXPECT_EQ(s.panelOk->enabled, 1);
    s.characterOption->list->SetIndex(3);
    Frame();
    EXPECT_FLOAT_EQ(s.panelPortrait->srcX, 600);

    // Focus and key are set by hand here so that the test can stop between two frames: the first
    // closes the panel with the count still at 1, the second adds the profile.
    g_FocusedControl = s.panelOk;
    TestPushKey(kEnter, true);
    Frame();
    EXPECT_FALSE(MenuProfile::panelOpen);
    EXPECT_EQ(g_Profiles.GetCount(), 1) << "applied in the next frame";
    TestPushKey(kEnter, false);
    Frame();
    ASSERT_EQ(g_Profiles.GetCount(), 2);
    // The fixture's own "Player" holds index 0, so the new profile lands at 1 and must be both
    // current and selected in the list.
    EXPECT_EQ(g_Profiles.GetCurrentIndex(), 1);
    EXPECT_EQ(std::u16string(P().name), u"jo");
    EXPECT_EQ(P().character, 3);
    EXPECT_EQ(s.list->list->ItemCount(), 2);
    EXPECT_EQ(s.list->list->selected, 1);
    EXPECT_FLOAT_EQ(s.listPortrait->srcX, 600);
    EXPECT_EQ(s.nameEdit->visible, 0);
}

TEST_F(ProfileScreens, EditingRenamesButKeepsTheCharacter) {
    MenuProfile& s = *M().menuProfile;
    s.Show();
    Press(s.editButton);
    ASSERT_TRUE(MenuProfile::editPending);
    EXPECT_EQ(Narrow(s.nameEdit->GetText()), "Player");
    Frame();
    EXPECT_EQ(s.characterOption->enabled, 0);
    // The option is disabled while editing, so neither the press nor the right arrow may move it
    // off index 0.
    Press(s.characterOption);
    Tap(kRight);
    EXPECT_EQ(s.characterOption->list->selected, 0);
    s.nameEdit->SetText(u"Kuba");
    Press(s.panelOk);
    // The rename is checked one frame after OK, as with a new profile. The list text has to follow
    // the record.
    Frame();
    EXPECT_EQ(std::u16string(P().name), u"Kuba");
    EXPECT_EQ(P().character, 0);
    EXPECT_EQ(Shown(s.list->value), u"Kuba");

    // Cancel leaves the profile alone.
    Press(s.editButton);
    // A different text is put in the field so that Cancel has something to discard.
    s.nameEdit->SetText(u"Other");
    Press(s.panelCancel);
    Frame();
    EXPECT_EQ(std::u16string(P().name), u"Kuba");
    EXPECT_FALSE(MenuProfile::editPending);
}

// 300 characters are cut to 255 in the field, a typed one more is refused, and all 255 must reach
// the record unshortened.
TEST_F(ProfileScreens, TheNameFieldHoldsWhatTheRecordHolds) {
    MenuProfile& s = *M().menuProfile;
    s.Show();
    Press(s.newButton);
    s.nameEdit->SetText(std::u16string(300, u'x').c_str());
    EXPECT_EQ(Shown(s.nameEdit->text).size(), 255u);
    Press(s.nameEdit);
    Tap(kJ);
    EXPECT_EQ(Shown(s.nameEdit->text).size(), 255u) << "typing stops at the field's end";
    Tap(kEnter);
    Press(s.panelOk);
    Frame();
    EXPECT_EQ(std::u16string(P().name), std::u16string(255, u'x'));
}

TEST_F(ProfileScreens, DeletingAsksThenLeavesProfileZeroCurrent) {
    g_Profiles.AddProfile(u"Second", 4);
    g_Profiles.SetCurrent(1);
    MenuProfile& s = *M().menuProfile;
    // The second profile was added directly to g_Profiles, not through the panel, so the list is
    // rebuilt by hand before the screen is used.
    s.RefreshList();
    s.Show();
    Press(s.deleteButton);
    ASSERT_TRUE(MenuProfile::deletePending);
    EXPECT_EQ(Narrow(Shown(M().menuYesNo->question)),
              "Do you really want\r\nto delete this profile?");
    // "No" must clear the pending flag and keep both profiles. The same question is then asked
    // again and answered with "Yes".
    Press(M().menuYesNo->noButton);
    EXPECT_FALSE(MenuProfile::deletePending);
    EXPECT_EQ(g_Profiles.GetCount(), 2);

    Press(s.deleteButton);
    Press(M().menuYesNo->yesButton);
    ASSERT_EQ(g_Profiles.GetCount(), 1);
    EXPECT_EQ(std::u16string(P().name), u"Player");
    // The deleted profile was the current one at index 1, so the index has to fall back to 0, the
    // only one left.
    EXPECT_EQ(g_Profiles.GetCurrentIndex(), 0);
    ASSERT_EQ(s.list->list->ItemCount(), 1) << "the deleted one leaves the list";
    EXPECT_EQ(s.list->list->items[0], u"Player");

    // The last one: only New is left.
    Press(s.deleteButton);
    Press(M().menuYesNo->yesButton);
    Frame();
    EXPECT_EQ(g_Profiles.GetCount(), 0);
    EXPECT_EQ(s.list->list->ItemCount(), 0);
    for (UIButton* b : {s.okButton, s.editButton, s.deleteButton, s.characterButton})
        EXPECT_EQ(b->enabled, 0);
    EXPECT_EQ(s.list->enabled, 0);
    EXPECT_EQ(s.newButton->enabled, 1);
    EXPECT_FLOAT_EQ(s.listPortrait->srcX, 1600);
    Press(s.okButton);
    EXPECT_EQ(M().Top(), M().menuProfile) << "no way out without a profile";
}

TEST_F(ProfileScreens, SelectAndCharacterLeaveTheList) {
    MenuProfile& s = *M().menuProfile;
    // The main menu is shown first so that it lies under the profile list and OK has a screen to
    // return to.
    M().menuMain->Show();
    s.Show();
    // Set to 1 beforehand, so the 0 expected after the press proves that the character button
    // resets the mode.
    MenuCharacter::spendMode = 1;
    Press(s.characterButton);
    EXPECT_EQ(M().Top(), M().menuCharacter);
    EXPECT_EQ(MenuCharacter::spendMode, 0);
    M().menuCharacter->Hide();
    Press(s.okButton);
    EXPECT_EQ(M().Top(), M().menuMain);
}

TEST_F(ProfileScreens, TheSheetsTexts) {
    // Each case changes a fresh record and names the one text to compare. Progress is a share of
    // 13 cut to a whole percent: 1/13 is 7.69, shown as 7%, and 99 is held at 100%. The "every"
    // cases may set more flags than are counted: 30 weapon flags still give 17/17.
    struct Case {
        const char* name;
        void (*change)(ProfileRecord&);
        UIText* MenuCharacter::*text;
        const char* shown;
    } cases[] = {
        {"respect of a fresh profile", [](ProfileRecord&) {}, &MenuCharacter::respect, "0"},
        {"progress 0", [](ProfileRecord&) {}, &MenuCharacter::progress, "0%"},
        {"progress 1", [](ProfileRecord& p) { p.storyProgress = 1; }, &MenuCharacter::progress,
         "7%"},
        {"progress 13", [](ProfileRecord& p) { p.storyProgress = 13; }, &MenuCharacter::progress,
         "100%"},
        {"damaged progress", [](ProfileRecord& p) { p.storyProgress = 99; },
         &MenuCharacter::progress, "100%"},
        {"fresh weapons", [](ProfileRecord&) {}, &MenuCharacter::weapons, "0/17"},
        {"fresh locations", [](ProfileRecord&) {}, &MenuCharacter::locations, "1/7"},
        {"fresh fighters", [](ProfileRecord&) {}, &MenuCharacter::fighters, "6/13"},
        {"every weapon", [](ProfileRecord& p) { memset(p.weaponUnlocked, 1, 30); },
         &MenuCharacter::weapons, "17/17"},
        {"every location", [](ProfileRecord& p) { memset(p.locationUnlocked, 1, 8); },
         &MenuCharacter::locations, "7/7"},
        {"every fighter", [](ProfileRecord& p) { memset(p.fighterUnlocked, 1, 14); },
         &MenuCharacter::fighters, "13/13"},
        {"every combo", [](ProfileRecord& p) { memset(p.comboUnlocked, 1, 12); },
         &MenuCharacter::combos, "12/12"},
        {"hits of every attack",
         [](ProfileRecord& p) {
             // One use from each group, plain, combo and weapon combo: 2 + 3 + 4 gives the 9
             // expected on the sheet.
             p.attackUses[AttackPunch1] = 2;
             p.attackUses[AttackCombo1 + 1] = 3;
             p.attackUses[AttackWeaponCombo1 + 5] = 4;
         },
         &MenuCharacter::hits, "9"},
        {"wins", [](ProfileRecord& p) { p.wins[0] = 2, p.wins[2] = 3, p.fights[1] = 9; },
         &MenuCharacter::wins, "5/9"},
        {"time", [](ProfileRecord& p) { p.playTimeMs = (3 * 3600 + 25 * 60 + 7) * 1000u; },
         &MenuCharacter::time, "03:25:07"},
        {"hours do not wrap", [](ProfileRecord& p) { p.playTimeMs = 100 * 3600000u; },
         &MenuCharacter::time, "100:00:00"},
        {"unspent", [](ProfileRecord& p) { p.points = 4; }, &MenuCharacter::unspent, "4"},
        {"unspent with survival",
         [](ProfileRecord& p) {
             // Survival points are appended only when there are some: 4 alone reads "4", with 2 of
             // them "4 + 2".
             p.points = 4;
             p.survivalPoints = 2;
         },
         &MenuCharacter::unspent, "4 + 2"},
    };
    MenuCharacter& s = *M().menuCharacter;
    s.Show();
    for (const Case& c : cases) {
        // Deleting and adding again gives every case a new record, so no value set by an earlier
        // case carries over.
        g_Profiles.DeleteProfile(0);
        g_Profiles.AddProfile(u"Player", 0);
        c.change(P());
        Frame();
        EXPECT_EQ(Narrow(Shown(s.*c.text)), c.shown) << c.name;
        // Drawing the sheet also writes respect into the record. It must equal what Respect
        // computes from that same record, whichever case ran.
        EXPECT_EQ(P().respect, MenuCharacter::Respect(P())) << c.name << ": stored";
    }
}

TEST_F(ProfileScreens, PointsGoToTheStatsAndSurvivalPointsToHealthFirst) {
    MenuCharacter& s = *M().menuCharacter;
    P().points = 3;
    P().survivalPoints = 2;
    // One below the limit of 100, so a single point fills health and the button's disabling can be
    // seen.
    P().health = 99;
    MenuCharacter::spendMode = 0;
    s.Show();
    Frame();
    for (UIButton* b : {s.powerPlus, s.defensePlus, s.healthPlus}) EXPECT_EQ(b->visible, 0);
    EXPECT_EQ(s.unspent->visible, 0);

    MenuCharacter::spendMode = 1;
    Frame();
    EXPECT_EQ(s.healthPlus->enabled, 1);
    Press(s.healthPlus);
    EXPECT_FLOAT_EQ(P().health, 100);
    // Health draws on the survival points first: they go from 2 to 1 while the 3 ordinary points
    // stay.
    EXPECT_EQ(P().survivalPoints, 1);
    EXPECT_EQ(P().points, 3);
    // Disabled by the limit alone, as points of both kinds are still left.
    EXPECT_EQ(s.healthPlus->enabled, 0);
    Press(s.powerPlus);
    EXPECT_FLOAT_EQ(P().power, 21);
    EXPECT_EQ(P().points, 2);
    Press(s.defensePlus);
    Press(s.defensePlus);
    EXPECT_FLOAT_EQ(P().defense, 22);
    EXPECT_EQ(P().points, 0);
    // One survival point remains, but it cannot be spent on power or defense, so both buttons
    // close at 0 ordinary points.
    EXPECT_EQ(s.defensePlus->enabled, 0);
    EXPECT_EQ(s.powerPlus->enabled, 0);
    EXPECT_EQ(Narrow(Shown(s.unspent)), "0 + 1");

    Press(s.moreButton);
    EXPECT_EQ(M().Top(), M().menuStatistic);
    Press(M().menuStatistic->okButton);
    Press(s.helpButton);
    EXPECT_EQ(M().Top(), M().menuHelpp);
    M().menuHelpp->Hide();
    Press(s.okButton);
    // The sheet was the only screen shown at the start, so closing it empties the stack.
    EXPECT_TRUE(Stack().empty());
}

TEST_F(ProfileScreens, EachStatGrowsUpToAHundred) {
    MenuCharacter& s = *M().menuCharacter;
    MenuCharacter::spendMode = 1;
    s.Show();
    struct Case {
        float ProfileRecord::*stat;
        UIButton* MenuCharacter::*plus;
    } cases[] = {{&ProfileRecord::power, &MenuCharacter::powerPlus},
                 {&ProfileRecord::defense, &MenuCharacter::defensePlus},
                 {&ProfileRecord::health, &MenuCharacter::healthPlus}};
    for (const Case& c : cases) {
        for (float value : {99.0f, 100.0f}) {
            // Points are refilled for each value so that a lack of them can never be what disables
            // the button.
            P().points = 5;
            // The other two stats stay at 50. A button that looked at the wrong stat would remain
            // enabled when its own reaches 100.
            P().power = P().defense = P().health = 50;
            P().*c.stat = value;
            Frame();
            EXPECT_EQ((s.*c.plus)->enabled, value < 100 ? 1 : 0) << int(&c - cases) << " " << value;
        }
    }
    // The mode is static and outlives the test, so it is put back to 0.
    MenuCharacter::spendMode = 0;
}

TEST_F(ProfileScreens, StatisticsOfAFreshAndAPlayedProfile) {
    MenuStatistic& s = *M().menuStatistic;
    s.Show();
    Frame();
    for (int k = 0; k < 5; ++k) {
        const std::string rank = std::to_string(k + 1) + ". ---";
        EXPECT_EQ(Narrow(Shown(s.attackRow[k])), rank);
        EXPECT_EQ(Narrow(Shown(s.attackCount[k])), "(0)");
        EXPECT_EQ(Narrow(Shown(s.weaponRow[k])), rank);
        EXPECT_EQ(Narrow(Shown(s.weaponCount[k])), "(0)");
    }
    EXPECT_EQ(Narrow(Shown(s.favourite)), "---");
    EXPECT_EQ(Narrow(Shown(s.distance)), "0 m");

    // The counts 9, 4, 3 and 2 all differ, which makes the ranking unambiguous. With four attacks
    // used, the fifth row keeps its dashes.
    P().attackUses[AttackKick2] = 9;
    P().attackUses[AttackCombo1 + 1] = 4;
    P().attackUses[AttackWeaponCombo1 + 3] = 3;
    P().attackUses[AttackDuckPunch1] = 2;
    P().weaponUses[8] = 5;
    P().gamesPerLocation[1] = 5;
    P().gamesPerLocation[7] = 9;
    // The fraction is dropped, not rounded: 812.9 is shown as "812 m".
    P().distance = 812.9;
    P().wins[1] = 2;
    P().fights[1] = 6;
    Frame();
    EXPECT_EQ(Narrow(Shown(s.attackRow[0])), "1. Kick 2 ");
    EXPECT_EQ(Narrow(Shown(s.attackCount[0])), "(9)");
    EXPECT_EQ(Narrow(Shown(s.attackRow[1])), "2. Back Alley Boot");
    // The expected name comes from AttackName itself, so this row checks the rank and not the
    // wording.
    EXPECT_EQ(Narrow(Shown(s.attackRow[2])),
              "3. " + Narrow(MenuStatistic::AttackName(AttackWeaponCombo1 + 3)));
    EXPECT_EQ(Narrow(Shown(s.attackRow[3])), "4. Punch 1 + Duck ");
    EXPECT_EQ(Narrow(Shown(s.attackRow[4])), "5. ---");
    EXPECT_EQ(Narrow(Shown(s.weaponRow[0])), "1. Crowbar");
    EXPECT_EQ(Narrow(Shown(s.weaponCount[0])), "(5)");
    EXPECT_EQ(Narrow(Shown(s.favourite)), "Swimming pool") << "the test arena is not counted";
    EXPECT_EQ(Narrow(Shown(s.distance)), "812 m");
    // Unlike the character sheet's hits, this figure leaves combos out: 9 kicks + 2 duck punches =
    // 11. The 4 + 3 combos are counted apart.
    EXPECT_EQ(Narrow(Shown(s.hits)), "11");
    EXPECT_EQ(Narrow(Shown(s.combos)), "7") << "bare and weapon combos";
    // The record's index 1 appears in text 2, and text 0 shows the same 2/6, so record index and
    // text index do not match.
    EXPECT_EQ(Narrow(Shown(s.wins[0])), "2/6");
    EXPECT_EQ(Narrow(Shown(s.wins[2])), "2/6");
}

// Plain attack texts lose their last character, so "Kick" gives "Kic", and an empty text must stay
// empty. A duck attack joins both parts with "+ ": "Kic" + "+ " + "", as "D" is cut to nothing.
// Combo names are used whole, and their keys count from 1, so AttackCombo1 + 2 reads MC_KOMBO3.
TEST_F(ProfileScreens, AttackNamesFromTextsThatMayBeEmpty) {
    const std::u16string lang =
        u"[MENU]\r\nMC_PUNCH1=\r\nMC_KICK1=Kick\r\nMC_JUMP=\r\nMC_DUCK=D\r\n"
        u"MC_KOMBO3=Low Sweep\r\nMC_KOMBOWEAPON6=Last Orders\r\n";
    ASSERT_TRUE(WriteBytes("lang.ini", Utf16Le(lang)));
    struct Case {
        int attack;
        const char* name;
    } cases[] = {{AttackPunch1, ""},
                 {AttackKick1, "Kic"},
                 {AttackJumpPunch1, "+ "},
                 {AttackDuckKick1, "Kic+ "},
                 {AttackCombo1 + 2, "Low Sweep"},
                 {AttackWeaponCombo1 + 5, "Last Orders"},
                 {-1, "---"}};
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(MenuStatistic::AttackName(c.attack)), c.name) << c.attack;
}

}  // namespace
