/*
 * Plays the comic story as a state machine over the number in step. Steps listed in kSlideSteps
 * are timed pictures run by RunSlide; the others, in RunStep's switch, start fights, judge their
 * results, offer the character sheet or end the story. Update advances the timer and runs one step
 * per frame, and each change of step resets the timer so that the next slide counts from 0. A
 * chapter opened from outside, with chapter not 0, plays only its slides and stops where a fight
 * would begin.
 */
#include "menus/MenuStory.h"

#include "engine/input/Input.h"
#include "engine/input/Timer.h"
#include "game/GameSettings.h"
#include "Common.h"
#include "menus/MenuCharacter.h"
#include "menus/MenuCredits.h"
#include "menus/StoryFight.h"
#include "profile/Profile.h"
#include "ui/MenuManager.h"
#include "ui/UIControl.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int kScanEscape = 1;

// Create fills slides in this order and Slide finds a texture by the index of its name here, so
// the two must stay parallel.
constexpr const char* kSlideNames[MenuStory::kSlideCount] = {
    "slide_01",   "slide_01_a", "slide_02",    "slide_02_a",  "slide_03",    "slide_03_a",
    "slide_03_b", "slide_04",   "slide_04_a",  "slide_04_b",  "slide_04a",   "slide_04b",
    "slide_04c",  "slide_04d",  "slide_04a_a", "slide_04b_a", "slide_04c_a", "slide_04d_a",
    "slide_05",   "slide_05_a", "slide_05_b",  "slide_06",    "slide_07",    "slide_08",
    "slide_08_a", "slide_09",   "slide_09_a",  "slide_09_b",  "slide_10",    "slide_11",
    "slide_12",   "slide_13",   "slide_14",    "slide_14_a",  "slide_15",    "slide_16",
    "slide_17",   "slide_18",   "slide_19",    "slide_15_a",  "slide_16_a",  "slide_17_a",
    "slide_18_a", "slide_19_a"};

// Compares as text: slide_10 to slide_14 are the five JPEG names. slide_14_a sorts after slide_14
// and so stays a PNG.
bool IsJpg(const char* name) {
    return std::strcmp(name, "slide_10") >= 0 && std::strcmp(name, "slide_14") <= 0 &&
           std::strlen(name) == 8;
}

enum class Fade {
    BlackIn,       // black 1 - t; with an out time, black t - out once t > 1
    WhiteIn,       // white 1 - t; with an out time, black t - out once t > 1
    BlackOnce,     // black 1 - t while t <= 1, then left as it is
    BlackSlow,     // black 1 - t / 2 while t <= 2, then clear
    WhiteToBlack,  // white in, white again from 4 s, turning black from 5 s
};

// A layer's slide: a name, none (no texture) or kept (its texture stays, unseen).
constexpr const char* kKeep = "";
// A layer's start: shown at once, or blended in over half a second from its time.
constexpr float kShown = -1;
// As an outFrom it means that the slide has no closing fade.
constexpr float kNever = -1;

// One timed picture of up to three layers. Times are seconds since the step began: bFrom and cFrom
// start the blends, outFrom the closing fade, and time ends the step. Layer a needs a real slide
// name, since RunSlide uses its texture unchecked; b and c may be null or kKeep. The field escape
// is the step that the Escape key jumps to.
struct SlideStep {
    int step;
    const char* a;
    const char* b;
    float bFrom;
    const char* c;
    float cFrom;
    Fade fade;
    float outFrom;
    float time;
    int escape;
};

// Numbers absent here belong to RunStep's switch. In the first row slide_01_a blends in from 1 s
// and is full at 1.5 s, black rises from 4 s, and at 5 s step 2 follows. Escape goes to 3, the
// first fight.
constexpr SlideStep kSlideSteps[] = {
    {1, "slide_01", "slide_01_a", 1, nullptr, 0, Fade::BlackIn, 4, 5, 3},
    {2, "slide_02", "slide_02_a", 1, nullptr, 0, Fade::BlackIn, 4, 5, 3},
    {4, "slide_03", "slide_03_a", 1, "slide_03_b", 3, Fade::BlackIn, 5, 6, 10},
    {5, "slide_04", "slide_04_a", 1, "slide_04_b", 2, Fade::BlackIn, kNever, 4, 10},
    {6, "slide_04a", "slide_04a_a", kShown, nullptr, 0, Fade::WhiteIn, kNever, 7, 10},
    {7, "slide_04b", "slide_04b_a", kShown, nullptr, 0, Fade::WhiteIn, kNever, 3, 10},
    {8, "slide_04c", "slide_04c_a", kShown, nullptr, 0, Fade::WhiteIn, kNever, 3, 10},
    {9, "slide_04d", "slide_04d_a", kShown, nullptr, 0, Fade::WhiteIn, 5, 6, 10},
    {12, "slide_05", "slide_05_a", 1, "slide_05_b", 3, Fade::BlackIn, 5, 6, 13},
    {18, "slide_06", nullptr, 0, nullptr, 0, Fade::BlackIn, 4, 5, 20},
    {19, "slide_07", nullptr, 0, nullptr, 0, Fade::BlackIn, 4, 5, 20},
    {24, "slide_08", "slide_08_a", 1, nullptr, 0, Fade::BlackIn, 6, 7, 34},
    {25, "slide_09", "slide_09_a", 1, "slide_09_b", 3, Fade::BlackIn, 5, 6, 34},
    {26, "slide_10", kKeep, 0, kKeep, 0, Fade::BlackOnce, kNever, 4, 34},
    {27, "slide_11", kKeep, 0, kKeep, 0, Fade::WhiteIn, kNever, 3, 34},
    {28, "slide_12", kKeep, 0, kKeep, 0, Fade::WhiteIn, kNever, 3, 34},
    {29, "slide_13", kKeep, 0, kKeep, 0, Fade::WhiteIn, kNever, 3, 34},
    {30, "slide_14", "slide_14_a", kShown, nullptr, 0, Fade::WhiteIn, 3, 4, 34},
    {31, "slide_15", "slide_15_a", 1, nullptr, 0, Fade::BlackIn, 4, 5, 34},
    {32, "slide_16", "slide_16_a", 1, nullptr, 0, Fade::BlackIn, 7, 8, 34},
    {33, "slide_17", "slide_17_a", 1, nullptr, 0, Fade::BlackIn, 4, 5, 34},
    {36, "slide_18", "slide_18_a", 1, nullptr, 0, Fade::BlackSlow, kNever, 5, 38},
    {37, "slide_19", "slide_19_a", kShown, nullptr, 0, Fade::WhiteToBlack, kNever, 6, 38},
};

void SetFade(float a, float r, float g, float b) {
    if (g_MenuManager) g_MenuManager->SetFadeColor(a, r, g, b);
}
void Black(float a) {
    SetFade(a, 0, 0, 0);
}
void White(float a) {
    SetFade(a, 1, 1, 1);
}

// Sets the full-screen fade for t seconds into the step. The alpha handed on can leave 0..1: with
// outFrom 4, t = 2 gives -2.
void ApplyFade(const SlideStep& s, float t) {
    switch (s.fade) {
        case Fade::BlackIn:
        case Fade::WhiteIn:
            if (t > 1 && s.outFrom != kNever)
                Black(t - s.outFrom);
            else if (s.fade == Fade::BlackIn)
                Black(1 - t);
            else
                White(1 - t);
            break;
        case Fade::BlackOnce:
            if (t <= 1) Black(1 - t);
            break;
        case Fade::BlackSlow:
            Black(t <= 2 ? 1 - t / 2 : 0);
            break;
        case Fade::WhiteToBlack:
            // At 4.5 s the white is at 0.5; at 5.5 s the cover is opaque and its colour has sunk
            // to mid grey, 0.5.
            if (t <= 1)
                White(1 - t);
            else if (t <= 5)
                White(t - 4);
            else
                SetFade(1, 6 - t, 6 - t, 6 - t);
            break;
    }
}

// The step that continuing the story begins at, by story fights won.
int ContinueStep(int32_t progress) {
    // Each result is the step just before the next part: 15 leads to the fights after the second,
    // 20 to the later run of fights, 23 to the slides before the last fight and 38 to the credits.
    // Progress 4, for example, gives 15.
    if (progress <= 0) return 0;
    if (progress == 1) return 11;
    if (progress <= 6) return 15;
    if (progress <= 11) return 20;
    if (progress == 12) return 23;
    if (progress == 13) return 38;
    return 39;
}

bool PlayerWon() {
    return g_GameSettings.winner == 1;
}

}  // namespace

MenuStory::MenuStory() : UIMenu(nullptr) {
    Create();
}

MenuStory::~MenuStory() {
    MenuStory::Release();
}

// Only the frame texture is handed to the base menu. The slides stay in this class's own list,
// which is why Release and the two device handlers have to walk it themselves.
void MenuStory::Create() {
    frameTexture = new UITexture("Textures\\Komiks\\ramka.png", false);
    AddTexture(frameTexture);
    for (const char* name : kSlideNames) {
        const std::string file =
            std::string("Textures\\Komiks\\") + name + (IsJpg(name) ? ".jpg" : ".png");
        slides.push_back(new UITexture(file.c_str(), false));
    }
    auto fullScreen = [this](UITexture* t) {
        auto* image = new UIImage(0, 0, 0, 1024, 768, 0, 0, 1280, 1024, t, 1, 1, 0);
        AddControl(image);
        return image;
    };
    layerA = fullScreen(nullptr);
    layerB = fullScreen(nullptr);
    layerC = fullScreen(nullptr);
    frameImage = fullScreen(frameTexture);
}

// The list is cleared after the deletes, so a second call finds no slides to delete. The null
// layerA then makes Update and CoverBackground do nothing.
void MenuStory::Release() {
    UIMenu::Release();
    for (UITexture* t : slides) delete t;
    slides.clear();
    frameTexture = nullptr;
    layerA = layerB = layerC = frameImage = nullptr;
}

UITexture* MenuStory::Slide(const char* name) const {
    for (size_t i = 0; i < slides.size(); ++i)
        if (std::strcmp(kSlideNames[i], name) == 0) return slides[i];
    return nullptr;
}

// Passes the device loss on to the slides, which the base menu does not know of; OnResetDevice is
// its counterpart.
void MenuStory::OnLostDevice() {
    UIMenu::OnLostDevice();
    for (UITexture* t : slides) t->OnLostDevice();
}

void MenuStory::OnResetDevice() {
    UIMenu::OnResetDevice();
    for (UITexture* t : slides) t->OnResetDevice();
}

void MenuStory::Show() {
    ShowChapter(0);
}

// Chapter 0 continues the story from the profile's progress; 1 to 6 replay that chapter's slides.
// Any other number leaves the step unchanged.
void MenuStory::ShowChapter(int c) {
    UIMenu::Show();
    timer = 0;
    chapter = c;
    if (c == 0) {
        const int s = ContinueStep(g_Profiles.GetStoryProgress());
        // The step is only ever raised here. With progress 3 ContinueStep gives 15, but a step of
        // 17, waiting to judge a fight, is kept.
        if (s > step) step = s;
        return;
    }
    static constexpr int kChapterStep[] = {1, 4, 12, 18, 24, 36};
    if (c >= 1 && c <= 6) {
        step = kChapterStep[c - 1];
        // Chapter 2 opens at step 4, which goes on only after a won fight, so a replay has to pose
        // as a winner.
        if (c == 2) g_GameSettings.winner = 1;
    }
}

int MenuStory::Update() {
    if (!layerA) return 0;
    DrawControls();
    // Cleared after drawing, so that the frame shows what the last RunStep set. RunStep must raise
    // the alpha again every frame, and a layer that it leaves alone vanishes.
    layerB->SetAlpha(0);
    layerC->SetAlpha(0);
    timer += g_Timer.GetDelta();
    RunStep(InputKeyPressed(kScanEscape));
    return 0;
}

void MenuStory::CoverBackground(UICover& cover) const {
    if (layerA) layerA->AddCover(cover);
}

// Opens the character sheet for spending points, but only if the current profile has some left.
void MenuStory::OfferSheet() {
    const ProfileRecord* p = g_Profiles.GetProfile(-1);
    if (!p || p->points <= 0 || !g_MenuManager || !g_MenuManager->menuCharacter) return;
    MenuCharacter::spendMode = 1;
    g_MenuManager->menuCharacter->Show();
}

// Returns true when the last fight was not won, having already moved to the closing step 39; the
// caller must then leave step alone.
bool MenuStory::EndUnlessWon() {
    if (PlayerWon()) return false;
    step = 39;
    return true;
}

// Moves on to the step after the fight at once, 16 to 17 for instance, so that the next RunStep
// judges the result instead of starting the fight again.
void MenuStory::StartFight() {
    SetupStoryFight();
    g_Shell.startGame();
    ++step;
    timer = 0;
}

// Shows one row of the table for this frame, and leaves the step when its time is up or Escape is
// pressed.
void MenuStory::RunSlide(int index, bool escape) {
    const SlideStep& s = kSlideSteps[index];
    UITexture* a = Slide(s.a);
    layerA->texture = a;
    a->Load();
    auto blend = [this](UIImage* layer, const char* name, float from) {
        // Compared by address, not by text, so a row has to use the kKeep constant itself. The
        // layer keeps its texture but stays at the alpha of 0 that Update gave it.
        if (name == kKeep) return;
        UITexture* t = name ? Slide(name) : nullptr;
        layer->texture = t;
        if (!t) return;
        if (from == kShown) {
            t->Load();
            layer->SetAlpha(1);
        } else if (timer > from) {
            t->Load();
            // Rises to full in half a second: with from at 3, the alpha is 0.5 at 3.25 s and 1 at
            // 3.5 s.
            layer->SetAlpha(2 * float(timer - from));
        }
    };
    blend(layerB, s.b, s.bFrom);
    blend(layerC, s.c, s.cFrom);
    ApplyFade(s, float(timer));
    if (timer < s.time && !escape) return;
    // Frees the slides this step named; null and kept layers have nothing of their own to unload.
    for (const char* name : {s.a, s.b, s.c})
        if (name && name != kKeep) Slide(name)->Unload();
    timer = 0;
    ++step;
    // Escape overrides the plain step forward: from step 4 it goes to 10, past the slides of steps
    // 5 to 9.
    if (escape) step = s.escape;
}

void MenuStory::RunStep(bool escape) {
    for (int i = 0; i < int(std::size(kSlideSteps)); ++i) {
        if (kSlideSteps[i].step != step) continue;
        // The slides after the first fight follow only its win.
        if (step == 4 && EndUnlessWon()) {
            Black(1);
            return;
        }
        RunSlide(i, escape);
        return;
    }
    // A replay ends at 3, 10, 13, 20, 34 or 39, whichever comes first after its opening step, so
    // it starts no fight.
    const bool replay = chapter != 0;
    const int32_t progress = g_Profiles.GetStoryProgress();
    switch (step) {
        case 0:
            Black(1);
            timer = 0;
            step = 1;
            break;
        case 3:
        case 13:
        case 34:
            Black(1);
            if (replay)
                step = 39;
            else
                StartFight();
            break;
        // No replay check is needed, as replays stop at 13 and 20 before they could get here.
        case 16:
        case 21:
            Black(1);
            StartFight();
            break;
        case 10:
            Black(1);
            if (replay) {
                step = 39;
                break;
            }
            OfferSheet();
            step = 11;
            timer = 0;
            break;
        case 11:
        case 15:
            Black(1);
            // Step 11 leads to the slides of 12, and 15 to the fight of 16.
            step += 1;
            timer = 0;
            break;
        case 14:
            Black(1);
            if (EndUnlessWon()) break;
            OfferSheet();
            step = 15;
            timer = 0;
            break;
        case 17:
            Black(1);
            if (EndUnlessWon()) break;
            // The sheet between fights 2-6; none after fight 6, whose slides come next.
            if (progress <= 6) OfferSheet();
            // Below 7 wins the loop 15, 16, 17 runs again for the next fight; from 7 the slides at
            // 18 follow.
            step = progress <= 6 ? 15 : 18;
            timer = 0;
            break;
        case 20:
            Black(1);
            if (replay) {
                step = 39;
                break;
            }
            step = 21;
            timer = 0;
            break;
        case 22:
            Black(1);
            if (EndUnlessWon()) break;
            OfferSheet();
            // Steps 20 to 22 repeat, one fight each round, until progress reaches 12; then 23
            // leads to the slides at 24.
            step = progress > 11 ? 23 : 20;
            timer = 0;
            break;
        case 23:
            // Lifts the black left by the fight steps before the slides set their own fade.
            SetFade(0, 0, 0, 0);
            step = 24;
            timer = 0;
            break;
        case 35:
            Black(1);
            if (EndUnlessWon()) break;
            step = 36;
            timer = 0;
            break;
        case 38:
            Black(1);
            // The credits are opened first and this screen closes a step later, at 39.
            if (g_MenuManager && g_MenuManager->menuCredits) g_MenuManager->menuCredits->Show();
            step = 39;
            break;
        case 39:
            Hide();
            SetFade(0, 0, 0, 0);
            // Must not stay at 39: ContinueStep returns at most 39 and ShowChapter only takes a
            // larger step, so continuing would close the story again at once.
            step = 1;
            break;
        default:
            break;
    }
}
