// The story slide show run frame by frame: its slides and layers, fades, fights, results,
// chapter replays and the credits at the end.
#include "MatchFixture.h"
#include "menus/MenuStory.h"

#include <filesystem>
#include <fstream>

#include "game/GameSettings.h"
#include "makedata/Image.h"
#include "menus/MenuCharacter.h"
#include "menus/MenuCredits.h"
#include "profile/Profile.h"
#include "ui/MenuFixture.h"

namespace {

// Steps the story show through its numbered steps: slides drawn in three layers under a frame,
// fights, result steps and the credits, with step 39 as its end. Helpers put the show at a step
// and set its timer close to a moment of interest, so a few frames stand for many seconds. What a
// step does next depends on the step, the chapter replayed, the winner in the game settings and
// the progress and points in the profile, and the tables of cases set these before running a
// frame. Other tests let the show run by itself, answering each fight, character sheet and credits
// screen as it opens. The slides are small flat pictures written to the test folder, so no game
// art is needed.
constexpr int kEscape = 1;

// The order is that of story->slides, so an index names the same slide in both. The drawing test
// relies on this: 14 is slide_04a_a and 21 is slide_06.
const char* const kSlides[] = {
    "slide_01",   "slide_01_a", "slide_02",    "slide_02_a",  "slide_03",    "slide_03_a",
    "slide_03_b", "slide_04",   "slide_04_a",  "slide_04_b",  "slide_04a",   "slide_04b",
    "slide_04c",  "slide_04d",  "slide_04a_a", "slide_04b_a", "slide_04c_a", "slide_04d_a",
    "slide_05",   "slide_05_a", "slide_05_b",  "slide_06",    "slide_07",    "slide_08",
    "slide_08_a", "slide_09",   "slide_09_a",  "slide_09_b",  "slide_10",    "slide_11",
    "slide_12",   "slide_13",   "slide_14",    "slide_14_a",  "slide_15",    "slide_16",
    "slide_17",   "slide_18",   "slide_19",    "slide_15_a",  "slide_16_a",  "slide_17_a",
    "slide_18_a", "slide_19_a"};

bool IsJpg(const std::string& n) {
    // The names compare as text, which picks slide_10 to slide_14, five files. slide_14_a sorts
    // after slide_14 and so stays a png.
    return n.size() == 8 && n >= "slide_10" && n <= "slide_14";
}

// Each slide one flat colour of its own, so that a pixel tells which one is drawn.
Rgba SlideColour(int i) {
    // With 44 slides the channels stay within a byte: index 43 gives 212, 71 and 215. Index 14
    // gives 96, 158 and 70.
    return {uint8_t(40 + i * 4), uint8_t(200 - i * 3), uint8_t(i * 5), 255};
}

std::string NameOf(const UIImage* layer) {
    // A layer that has not been given a slide yet has no texture and is reported as an empty name.
    if (!layer->texture) return "";
    const std::string& f = layer->texture->FileName();
    const size_t slash = f.find_last_of('\\'), dot = f.find_last_of('.');
    // Cuts the folder and the extension off, so Textures\Komiks\slide_04a.png becomes slide_04a.
    return f.substr(slash + 1, dot - slash - 1);
}

float FadeAlpha() {
    // The top byte of the colour is its opacity, so 0x80000000 gives 128 / 255, about 0.5.
    return float(g_MenuManager->fadeImage->colour >> 24) / 255.0f;
}
float FadeGrey() {
    // Reads the red byte alone, which is enough because the fades expected here run between black
    // and white.
    return float((g_MenuManager->fadeImage->colour >> 16) & 0xFF) / 255.0f;
}

bool OnStack(UIMenu* m) {
    // Searches the whole stack and not just its top, since the show stays below a fight, sheet or
    // credits screen that it opened.
    const auto& s = g_MenuManager->stack;
    return std::find(s.begin(), s.end(), m) != s.end();
}

// Writes the slides, resets the profile and the globals the story reads, and offers helpers that
// jump to a step, end a fight or list the loaded slides.
class MenuStoryTest : public MenuFixture {
protected:
    std::vector<std::string> Pictures() const override {
        auto p = MenuFixture::Pictures();
        p.push_back("textures/Komiks/ramka.png");
        p.push_back("textures/menu/ok.png");
        return p;
    }
    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        std::vector<PictureJob> jobs;
        for (int i = 0; i < MenuStory::kSlideCount; ++i) {
            const std::string n = kSlides[i];
            // The index is captured by value, because the picture is made later, when the loop
            // variable is gone.
            jobs.push_back({"textures/Komiks/" + n + (IsJpg(n) ? ".jpg" : ".png"),
                            [i] { return Image(16, 16, SlideColour(i)); }});
        }
        // The screens already exist by now, but slides are loaded when their step begins, so
        // writing the files here is early enough.
        ASSERT_TRUE(WritePictures(cwd->dir, jobs));
        g_Profiles.Deserialize(nullptr, 0);
        ASSERT_NE(Profile(), nullptr);
        story = g_MenuManager->menuStory;
        // Both are globals that outlast a test and would steer the next one, so they are set back
        // here.
        g_GameSettings.winner = 0;
        MenuCharacter::spendMode = 0;
    }
    // What a story fight loads: the fighters and a yard as every location's arena.
    static bool WriteFightData() {
        if (!WriteMatchData(".", false)) return false;
        // The story visits different locations, so a yard is written for each of the eight and any
        // fight can load.
        for (int32_t location = 0; location < 8; ++location)
            if (!WriteYardArena(".", location)) return false;
        return true;
    }
    void TearDown() override {
        // A test that stopped in the middle of a fight must leave the match before the base class
        // takes the menus down.
        if (g_GameState == StateInMatch) ExitToMenu();
        MenuFixture::TearDown();
    }
    // Fetched again at each use, because a test may reload the profiles and a pointer kept from
    // before could be stale.
    static ProfileRecord* Profile() { return g_Profiles.GetProfile(-1); }

    // Puts the show on top at a step, as if it had come there.
    void At(int step, int chapter = 0) {
        // Showing chapter -1 leaves the step alone, and a show already on the stack is not pushed
        // twice. Step, chapter and timer are written afterwards, since ShowChapter sets some of
        // them itself.
        if (!OnStack(story)) story->ShowChapter(-1);
        story->step = step;
        story->chapter = chapter;
        story->timer = 0;
    }
    // Frames until the step changes (at most limit frames); the game time it took.
    double UntilStepLeaves(int limit = 1000) {
        const int from = story->step;
        double t = 0;
        for (int i = 0; i < limit && story->step == from; ++i) {
            Frame();
            t += g_Timer.GetDelta();
        }
        return t;
    }
    void PressEscape() {
        // The key is let go without another frame, so the caller sees the show as it is right
        // after the one frame that handled Escape.
        TestPushKey(kEscape, true);
        Frame();
        TestPushKey(kEscape, false);
    }
    std::vector<std::string> LoadedSlides() const {
        std::vector<std::string> out;
        // Lists the slides in the order of kSlides and not in the order they were loaded; expected
        // lists have to be written in the same order.
        for (int i = 0; i < MenuStory::kSlideCount; ++i)
            if (story->slides[size_t(i)]->GetTexture()) out.push_back(kSlides[i]);
        return out;
    }
    // The match returns to the menus with its winner, as the rules leave it.
    void EndFight(int winner) {
        // A failure here leaves this helper but not the test that called it.
        ASSERT_EQ(g_GameState, StateInMatch);
        // The winner is set before the match is left, because the next frame of the show reads it
        // to choose the way on.
        g_GameSettings.winner = winner;
        ExitToMenu();
    }

    MenuStory* story = nullptr;
};

TEST_F(MenuStoryTest, TheSlideFilesAndTheFourImages) {
    // Checked first, because the loop indexes the slides up to kSlideCount.
    ASSERT_EQ(story->slides.size(), size_t(MenuStory::kSlideCount));
    for (int i = 0; i < MenuStory::kSlideCount; ++i) {
        const std::string n = kSlides[i];
        EXPECT_EQ(story->slides[size_t(i)]->FileName(),
                  "Textures\\Komiks\\" + n + (IsJpg(n) ? ".jpg" : ".png"));
        EXPECT_EQ(story->Slide(kSlides[i]), story->slides[size_t(i)]);
    }
    // Only the frame is the screen's own texture; the slides load with their step.
    ASSERT_EQ(story->textures.size(), size_t(1));
    EXPECT_EQ(story->textures[0]->FileName(), "Textures\\Komiks\\ramka.png");
    // The order is also the drawing order: layer A lies at the bottom, B and C above it, and the
    // frame on top of all three.
    const UIImage* const drawn[] = {story->layerA, story->layerB, story->layerC, story->frameImage};
    ASSERT_EQ(story->controls.size(), size_t(4));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(story->controls[i], drawn[i]);
        EXPECT_EQ(drawn[i]->x, 0);
        EXPECT_EQ(drawn[i]->width, 1024);
        EXPECT_EQ(drawn[i]->height, 768);
        // The part taken from the picture is larger than the screen area, so the slides are drawn
        // scaled down from 1280x1024 to 1024x768.
        EXPECT_EQ(drawn[i]->srcWidth, 1280);
        EXPECT_EQ(drawn[i]->srcHeight, 1024);
    }
    EXPECT_EQ(story->frameImage->texture, story->frameTexture);
    EXPECT_EQ(story->layerA->texture, nullptr);
    story->ShowChapter(-1);
    EXPECT_NE(story->frameTexture->GetTexture(), nullptr);
    // Showing the screen loads the frame alone. The slides of a step come with its first frame,
    // which has not run yet.
    EXPECT_TRUE(LoadedSlides().empty());
}

// An empty name means that the step clears the layer, a null one that it leaves the layer as it
// was. bFrom and cFrom are the seconds at which a layer starts to blend in, time is the length of
// the step and escape the step that Escape leads to.
struct SlideRow {
    int step;
    const char *a, *b, *c;
    float bFrom, cFrom;  // -1: shown at once
    double time;
    int escape;
};

// The slide steps: their layers, blend times, length and where Escape leads.
const SlideRow kSlideRows[] = {
    {1, "slide_01", "slide_01_a", "", 1, 0, 5, 3},
    {2, "slide_02", "slide_02_a", "", 1, 0, 5, 3},
    {4, "slide_03", "slide_03_a", "slide_03_b", 1, 3, 6, 10},
    {5, "slide_04", "slide_04_a", "slide_04_b", 1, 2, 4, 10},
    {6, "slide_04a", "slide_04a_a", "", -1, 0, 7, 10},
    {7, "slide_04b", "slide_04b_a", "", -1, 0, 3, 10},
    {8, "slide_04c", "slide_04c_a", "", -1, 0, 3, 10},
    {9, "slide_04d", "slide_04d_a", "", -1, 0, 6, 10},
    {12, "slide_05", "slide_05_a", "slide_05_b", 1, 3, 6, 13},
    {18, "slide_06", "", "", 0, 0, 5, 20},
    {19, "slide_07", "", "", 0, 0, 5, 20},
    {24, "slide_08", "slide_08_a", "", 1, 0, 7, 34},
    {25, "slide_09", "slide_09_a", "slide_09_b", 1, 3, 6, 34},
    {26, "slide_10", nullptr, nullptr, 0, 0, 4, 34},
    {27, "slide_11", nullptr, nullptr, 0, 0, 3, 34},
    {28, "slide_12", nullptr, nullptr, 0, 0, 3, 34},
    {29, "slide_13", nullptr, nullptr, 0, 0, 3, 34},
    {30, "slide_14", "slide_14_a", "", -1, 0, 4, 34},
    {31, "slide_15", "slide_15_a", "", 1, 0, 5, 34},
    {32, "slide_16", "slide_16_a", "", 1, 0, 8, 34},
    {33, "slide_17", "slide_17_a", "", 1, 0, 5, 34},
    {36, "slide_18", "slide_18_a", "", 1, 0, 5, 38},
    {37, "slide_19", "slide_19_a", "", -1, 0, 6, 38},
};

TEST_F(MenuStoryTest, EverySlideStepShowsItsLayersForItsTimeAndEscapesToItsTarget) {
    // Some slide steps come right after a fight and end the show unless it was won. Step 4, for
    // instance, goes to 39 when the first fight was lost.
    g_GameSettings.winner = 1;
    for (const SlideRow& r : kSlideRows) {
        SCOPED_TRACE(r.step);
        // Layers a step does not name keep what they had, unseen.
        story->layerB->texture = story->Slide("slide_01_a");
        story->layerC->texture = story->Slide("slide_03_b");
        At(r.step);
        Frame();
        EXPECT_EQ(NameOf(story->layerA), r.a);
        EXPECT_EQ(NameOf(story->layerB), r.b ? r.b : "slide_01_a");
        EXPECT_EQ(NameOf(story->layerC), r.c ? r.c : "slide_03_b");
        // Only slides visible from the start are expected now. Step 30 loads slide_14 and
        // slide_14_a at once, while step 1 loads slide_01 and leaves slide_01_a for its blend.
        std::vector<std::string> loaded = {r.a};
        if (r.b && r.bFrom < 0) loaded.push_back(r.b);
        std::sort(loaded.begin(), loaded.end());
        EXPECT_EQ(LoadedSlides(), loaded);
        EXPECT_FLOAT_EQ(story->layerB->alpha, r.b && r.bFrom < 0 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(story->layerC->alpha, 0.0f);

        // Each blended layer: half opaque a quarter second after its start, whole after half.
        for (auto [layer, name, from] :
             {std::tuple{story->layerB, r.b, r.bFrom}, std::tuple{story->layerC, r.c, r.cFrom}}) {
            // Layers that are untouched, cleared or shown at once have no blend to check.
            if (!name || !*name || from < 0) continue;
            // A frame adds about 0.016 s, so the timer is still short of the start and the layer
            // must be fully transparent.
            story->timer = from - 0.1;
            Frame();
            EXPECT_FLOAT_EQ(layer->alpha, 0.0f);
            // One frame later the timer is about 0.25 s past the start. Opacity grows by 2 a
            // second, so it is then about 0.5; the exact check uses the real timer.
            story->timer = from + 0.25 - 0.016;
            Frame();
            EXPECT_NEAR(layer->alpha, 2 * (story->timer - from), 1e-4);
            EXPECT_GT(layer->alpha, 0.4f);
            EXPECT_LT(layer->alpha, 0.6f);
            EXPECT_NE(layer->texture->GetTexture(), nullptr);
            story->timer = from + 0.5;
            Frame();
            EXPECT_FLOAT_EQ(layer->alpha, 1.0f);
        }

        // It leaves at its time, its slides let go.
        story->timer = r.time - 0.1;
        // About seven frames cover the last 0.1 s. The limit of 20 only keeps a step that never
        // ends from hanging the test.
        double before = 0;
        for (int i = 0; i < 20 && story->step == r.step; ++i) {
            // Noted before each frame, because the timer is back at 0 once the step has changed.
            before = story->timer;
            Frame();
        }
        EXPECT_EQ(story->step, r.step + 1);
        EXPECT_LT(before, r.time);
        // Together with the line above this pins the moment: the timer was still short of the
        // length, and the very next frame reached it.
        EXPECT_GE(before + g_Timer.GetDelta(), r.time);
        EXPECT_EQ(story->timer, 0);
        EXPECT_TRUE(LoadedSlides().empty());

        // Escape in the middle of it goes to its target at once.
        At(r.step);
        // Two frames let the step begin and load its slides, so Escape has something to release.
        Frames(2);
        PressEscape();
        EXPECT_EQ(story->step, r.escape);
        EXPECT_EQ(story->timer, 0);
        EXPECT_TRUE(LoadedSlides().empty());
    }
}

struct FadeRow {
    int step;
    double t;
    float alpha, grey;  // grey: 0 black, 1 white
};

// Step 1 lasts 5 s and fades over its first and last second, so it is half black at 0.5 and at
// 4.5. Step 36 takes two seconds to fade in, hence one half at 1.0. Step 37 fades to full white by
// 5 s and then turns from white to black, so at 5.5 it is opaque and mid-grey.
const FadeRow kFadeRows[] = {
    {1, 0.5, 0.5f, 0},  {1, 2.5, 0, 0},     {1, 4.5, 0.5f, 0},  {5, 0.5, 0.5f, 0},
    {5, 3.5, 0, 0},     {6, 0.5, 0.5f, 1},  {6, 6.5, 0, 1},     {9, 0.5, 0.5f, 1},
    {9, 5.5, 0.5f, 0},  {26, 0.5, 0.5f, 0}, {30, 3.5, 0.5f, 0}, {36, 1.0, 0.5f, 0},
    {36, 3.0, 0, 0},    {37, 0.5, 0.5f, 1}, {37, 3.0, 0, 1},    {37, 4.5, 0.5f, 1},
    {37, 5.5, 1, 0.5f}, {32, 7.5, 0.5f, 0}, {24, 6.5, 0.5f, 0},
};

TEST_F(MenuStoryTest, SlideStepsFadeInAndOut) {
    for (const FadeRow& r : kFadeRows) {
        SCOPED_TRACE(testing::Message() << r.step << " at " << r.t);
        At(r.step);
        // One frame short of the wanted moment, which the frame below makes up.
        story->timer = r.t - 0.016;
        Frame();
        // A frame step of game time either way of the wanted moment.
        EXPECT_NEAR(FadeAlpha(), r.alpha, 0.04f);
        // A fully transparent fade has no visible colour, so the shade is compared only when
        // something is seen.
        if (r.alpha > 0) EXPECT_NEAR(FadeGrey(), r.grey, 0.04f);
        EXPECT_EQ(story->step, r.step);
    }
}

TEST_F(MenuStoryTest, TheFirstSecondsOfTheTenthSlideFadeAndThenTheFadeStays) {
    At(26);
    // The next frame brings this to about 0.986 s, still inside the first second, where the fade
    // is almost but not quite gone.
    story->timer = 0.97;
    Frame();
    ASSERT_LE(story->timer, 1.0);
    const uint32_t left = g_MenuManager->fadeImage->colour;
    EXPECT_GT(FadeAlpha(), 0.0f);
    EXPECT_LT(FadeAlpha(), 0.1f);
    // Three frames lead past 1 s, to about 1.03.
    Frames(3);
    ASSERT_GT(story->timer, 1.0);
    // After its first second this step no longer writes the fade, so the faint remainder stays
    // instead of going to 0.
    EXPECT_EQ(g_MenuManager->fadeImage->colour, left);
}

// chapter 0 is the running story and other values are replays. progress and points go into the
// profile; sheet, fight and credits say which screen the single frame must open, and next is the
// step it must leave.
struct StepRow {
    const char* what;
    int step, chapter, winner, progress, points;
    int next;
    bool sheet, fight, credits;
};

// A won fight has already raised the progress, so fight 4 won has progress 5 and returns to the
// gap at 15, while progress 7 leaves that round for step 18. The sheet opens only with points to
// spend, and not after fight 6. Any result but 1 leads to the end at 39, and so does reaching a
// fight step in a replay.
const StepRow kStepRows[] = {
    {"start", 0, 0, 0, 0, 0, 1, false, false, false},
    {"first fight", 3, 0, 0, 0, 0, 4, false, true, false},
    {"first fight in a replay", 3, 1, 0, 0, 0, 39, false, false, false},
    {"first fight lost", 4, 0, 2, 0, 0, 39, false, false, false},
    {"points after the first slides", 10, 0, 1, 1, 3, 11, true, false, false},
    {"no points, no sheet", 10, 0, 1, 1, 0, 11, false, false, false},
    {"chapter two ends before the sheet", 10, 2, 1, 1, 3, 39, false, false, false},
    {"gap before fight 1", 11, 0, 0, 1, 0, 12, false, false, false},
    {"fight 1", 13, 0, 0, 1, 0, 14, false, true, false},
    {"fight 1 in a replay", 13, 3, 0, 1, 0, 39, false, false, false},
    {"fight 1 won", 14, 0, 1, 2, 2, 15, true, false, false},
    {"fight 1 lost", 14, 0, 2, 1, 2, 39, false, false, false},
    {"gap before fights 2-6", 15, 0, 0, 2, 0, 16, false, false, false},
    {"fights 2-6", 16, 0, 0, 3, 0, 17, false, true, false},
    {"fight 4 won", 17, 0, 1, 5, 1, 15, true, false, false},
    {"fight 6 won", 17, 0, 1, 7, 1, 18, false, false, false},
    {"fight 3 lost", 17, 0, 0, 3, 1, 39, false, false, false},
    {"gap before fights 7-11", 20, 0, 0, 8, 0, 21, false, false, false},
    {"chapter four ends at the gap", 20, 4, 0, 8, 0, 39, false, false, false},
    {"fights 7-11", 21, 0, 0, 8, 0, 22, false, true, false},
    {"fight 9 won", 22, 0, 1, 10, 1, 20, true, false, false},
    {"fight 11 won", 22, 0, 1, 12, 1, 23, true, false, false},
    {"fight 11 won, no points", 22, 0, 1, 12, 0, 23, false, false, false},
    {"fight 8 lost", 22, 0, 2, 8, 1, 39, false, false, false},
    {"clear before slide 08", 23, 0, 0, 12, 0, 24, false, false, false},
    {"last fight", 34, 0, 0, 12, 0, 35, false, true, false},
    {"last fight in a replay", 34, 5, 0, 12, 0, 39, false, false, false},
    {"last fight won", 35, 0, 1, 13, 0, 36, false, false, false},
    {"last fight lost", 35, 0, 2, 12, 0, 39, false, false, false},
    {"credits", 38, 0, 1, 13, 0, 39, false, false, true},
};

TEST_F(MenuStoryTest, FightResultAndGapStepsLeadWhereTheStoryGoes) {
    // Without fighters and arenas the fight rows would end in an error message instead of a match.
    ASSERT_TRUE(WriteFightData());
    for (const StepRow& r : kStepRows) {
        SCOPED_TRACE(r.what);
        Profile()->storyProgress = r.progress;
        Profile()->points = r.points;
        Profile()->storyDifficulty = 2;
        g_GameSettings.winner = r.winner;
        // Cleared, so that the mode 2 found after a fight has started was set by the show and not
        // left from the row before.
        g_GameSettings.mode = 0;
        MenuCharacter::spendMode = 0;
        At(r.step, r.chapter);
        Frame();
        EXPECT_EQ(story->step, r.next);
        // Compares two truth values, so a row without a sheet also fails if one opens. The fight
        // and credits checks work the same way.
        EXPECT_EQ(g_MenuManager->Top() == g_MenuManager->menuCharacter, r.sheet);
        if (r.sheet) EXPECT_EQ(MenuCharacter::spendMode, 1);
        EXPECT_EQ(g_GameState == StateInMatch, r.fight);
        EXPECT_EQ(g_MenuManager->Top() == g_MenuManager->menuCredits, r.credits);
        if (r.fight) {
            EXPECT_EQ(g_GameSettings.mode, 2);
            // Starting a fight sets the winner back to 0, so an old victory cannot count for the
            // new fight.
            EXPECT_EQ(g_GameSettings.winner, 0);
            EXPECT_EQ(g_MenuManager->Top(), g_MenuManager->menuHUD);
            EXPECT_EQ(story->timer, 0);
            // Back to the menus before the next row, which expects the show to run there.
            ExitToMenu();
        }
        // The show stays below whatever it opened, and the fade hides the menus under it.
        EXPECT_TRUE(OnStack(story));
        // Step 23 is the exception, because it clears the fade for the slides that follow.
        if (r.step != 23) EXPECT_FLOAT_EQ(FadeAlpha(), 1.0f);
        // Closes the opened screen, so the show is on top again when the next row jumps to its
        // step.
        if (r.sheet) g_MenuManager->menuCharacter->Hide();
        if (r.credits) g_MenuManager->menuCredits->Hide();
    }
}

TEST_F(MenuStoryTest, TheEndHidesTheShowAndLeavesItAtTheFirstSlide) {
    At(39);
    // Makes the fade solid black first, so that the check for 0 below shows that the end really
    // cleared it.
    g_MenuManager->SetFadeColor(1, 0, 0, 0);
    // Taken while the show is on top: the second entry from the end is the menu that must come
    // back.
    UIMenu* below = g_MenuManager->stack[g_MenuManager->stack.size() - 2];
    Frame();
    EXPECT_FALSE(OnStack(story));
    EXPECT_EQ(g_MenuManager->Top(), below);
    EXPECT_EQ(story->step, 1);
    EXPECT_EQ(g_MenuManager->fadeImage->colour, 0u);
    EXPECT_EQ(story->frameTexture->GetTexture(), nullptr);
}

// c is the chapter asked for, with 0 for going on with the story, and before is the step the show
// held when it was opened.
struct ChapterRow {
    int c, progress, before;
    int step;
};

// Going on from step 0 picks the place by progress: 1 gives 11, 2 and 6 give 15, 7 and 11 give 20,
// 12 gives 23, 13 gives the credits at 38, larger values the end and a negative one the start. A
// step other than 0 is kept, as with 25 and 11. The replays 1 to 6 jump to their first step
// whatever was held, while 7 and -1 change nothing.
const ChapterRow kChapterRows[] = {
    {0, 0, 0, 0},   {0, 1, 0, 11},  {0, 2, 0, 15},  {0, 6, 0, 15},   {0, 7, 0, 20}, {0, 11, 0, 20},
    {0, 12, 0, 23}, {0, 13, 0, 38}, {0, 14, 0, 39}, {0, 250, 0, 39}, {0, -4, 0, 0}, {0, 7, 25, 25},
    {0, 1, 11, 11}, {0, 0, 1, 1},   {1, 9, 30, 1},  {2, 9, 30, 4},   {3, 9, 0, 12}, {4, 9, 0, 18},
    {5, 9, 0, 24},  {6, 9, 0, 36},  {7, 9, 5, 5},   {-1, 9, 5, 5},
};

TEST_F(MenuStoryTest, ShowingAChapterPutsTheStepWhereItBegins) {
    for (const ChapterRow& r : kChapterRows) {
        SCOPED_TRACE(testing::Message() << "chapter " << r.c << " progress " << r.progress);
        if (OnStack(story)) story->Hide();
        story->step = r.before;
        // Any value but 0 will do; it shows that opening a chapter starts the timer again.
        story->timer = 3;
        Profile()->storyProgress = r.progress;
        g_GameSettings.winner = 0;
        story->ShowChapter(r.c);
        EXPECT_EQ(story->step, r.step);
        EXPECT_EQ(story->chapter, r.c);
        EXPECT_EQ(story->timer, 0);
        EXPECT_EQ(g_MenuManager->Top(), story);
        EXPECT_NE(story->frameTexture->GetTexture(), nullptr);
        // Chapter 2 begins at step 4, which looks at the result of the first fight. It has to find
        // a win there, or the replay would end at once.
        EXPECT_EQ(g_GameSettings.winner, r.c == 2 ? 1 : 0);
    }
}

// Frames until the show leaves the stack or a match starts; the first layers it showed.
std::vector<std::string> Watch(MenuStory* story, const std::function<void()>& frame,
                               int limit = 4000) {
    // Slides in the order they appeared, with a run of frames on the same slide noted once. Layers
    // that are still empty are left out.
    std::vector<std::string> shown;
    // Stops as soon as another screen covers the show, a match begins or the show ends. The limit
    // keeps a stuck show from running forever.
    for (int i = 0;
         i < limit && OnStack(story) && g_GameState == StateMenus && g_MenuManager->Top() == story;
         ++i) {
        frame();
        const std::string a = NameOf(story->layerA);
        if (!a.empty() && (shown.empty() || shown.back() != a)) shown.push_back(a);
    }
    return shown;
}

TEST_F(MenuStoryTest, ReplayedChaptersShowTheirSlidesAndEndWithoutAFight) {
    struct Row {
        int c;
        std::vector<std::string> slides;
        bool credits;
    } rows[] = {
        {1, {"slide_01", "slide_02"}, false},
        {2, {"slide_03", "slide_04", "slide_04a", "slide_04b", "slide_04c", "slide_04d"}, false},
        {3, {"slide_05"}, false},
        {4, {"slide_06", "slide_07"}, false},
        {5,
         {"slide_08", "slide_09", "slide_10", "slide_11", "slide_12", "slide_13", "slide_14",
          "slide_15", "slide_16", "slide_17"},
         false},
        {6, {"slide_18", "slide_19"}, true},
    };
    // With points to spend the running story would open the character sheet after some fights. A
    // replay must not, which is checked below.
    Profile()->storyProgress = 13;
    Profile()->points = 5;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.c);
        // Otherwise the last slide of the chapter before would still be on the layer and could be
        // noted first.
        story->layerA->texture = nullptr;
        story->ShowChapter(r.c);
        // A second of the show in each frame.
        EXPECT_EQ(Watch(story,
                        [this] {
                            // Added on top of the frame's own time, so a slide of 5 s passes in
                            // about five frames.
                            story->timer += 1;
                            Frame();
                        }),
                  r.slides);
        EXPECT_EQ(g_MenuManager->Top() == g_MenuManager->menuCredits, r.credits);
        if (r.credits) {
            g_MenuManager->menuCredits->Hide();
            EXPECT_EQ(g_MenuManager->Top(), story);
            // Once the credits are gone the show needs one more frame to reach its end and leave
            // the stack.
            Frame();
        }
        EXPECT_EQ(g_GameState, StateMenus);
        EXPECT_FALSE(OnStack(story));
        EXPECT_FALSE(OnStack(g_MenuManager->menuCharacter));
        EXPECT_EQ(story->step, 1);
    }
}

TEST_F(MenuStoryTest, AWholeStoryWonFightByFight) {
    ASSERT_TRUE(WriteFightData());
    Profile()->storyProgress = 0;
    Profile()->storyDifficulty = 3;
    story->Show();
    std::vector<int> fights;
    int sheets = 0;
    bool credits = false;
    // A round ends at a fight, a sheet or the credits. 13 fights, 11 sheets and one credits screen
    // make 25, so 60 leaves room and still stops a story that goes in circles.
    for (int i = 0; i < 60 && !credits; ++i) {
        // A second of the show in each frame; each fight is won and the rules move the story on.
        Watch(story, [this] {
            story->timer += 1;
            Frame();
        });
        if (g_GameState == StateInMatch) {
            fights.push_back(Profile()->storyProgress);
            // Stands in for the rules of the match, which are not played here. It must happen
            // before the result step runs, since that step reads the progress.
            ++Profile()->storyProgress;
            Profile()->points = 1;
            EndFight(1);
        } else if (g_MenuManager->Top() == g_MenuManager->menuCharacter) {
            ++sheets;
            // The points count as spent, so the sheet has no reason to open again before the next
            // win.
            Profile()->points = 0;
            g_MenuManager->menuCharacter->Hide();
        } else if (g_MenuManager->Top() == g_MenuManager->menuCredits) {
            credits = true;
        }
    }
    ASSERT_TRUE(credits);
    EXPECT_EQ(fights, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // One sheet follows the slides after the opening fight, one follows fight 1, four follow
    // fights 2 to 5 and five follow fights 7 to 11. Fight 6 and the last fight have none.
    EXPECT_EQ(sheets, 11);
    g_MenuManager->menuCredits->Hide();
    Frame();
    EXPECT_FALSE(OnStack(story));
}

TEST_F(MenuStoryTest, ALostFirstFightEndsTheShowAndTheNextContinueStartsAgain) {
    ASSERT_TRUE(WriteFightData());
    Profile()->storyProgress = 0;
    story->Show();
    Frame();
    EXPECT_EQ(story->step, 1);
    // Escape in the first slide goes straight to the fight.
    Frames(10);
    PressEscape();
    EXPECT_EQ(story->step, 3);
    // Step 3 needs this frame to start the match that EndFight then expects.
    Frame();
    EndFight(2);
    EXPECT_EQ(g_MenuManager->Top(), story);
    Frame();
    // Step 4 finds a winner other than 1 and goes straight to the end; the frame after that hides
    // the show.
    EXPECT_EQ(story->step, 39);
    Frame();
    EXPECT_FALSE(OnStack(story));
    // The end left the show at step 1 and the progress is still 0, so it begins again with the
    // first slide and not with the fight.
    story->Show();
    Frame();
    EXPECT_EQ(NameOf(story->layerA), "slide_01");
}

TEST_F(MenuStoryTest, AStoryFightThatCannotLoadSaysWhyOverTheBlackAndKeepsTheStory) {
    // Nothing of a match in the folder, and no system message box under the offscreen driver.
    struct Case {
        int32_t progress;
        int fightStep;
    } cases[] = {{0, 3}, {1, 13}, {4, 16}, {9, 21}, {12, 34}};
    // Each row pairs a progress with the step that starts its fight. No fight data is written in
    // this test, so each of them fails to load.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        Profile()->storyProgress = c.progress;
        Profile()->storyDifficulty = 2;
        // Noted before the show is put on the stack, as this is the menu that has to be on top
        // again afterwards.
        UIMenu* below = g_MenuManager->Top();
        At(c.fightStep);
        Frame();
        ASSERT_TRUE(g_MenuManager->MessageShown());
        EXPECT_EQ(g_GameState, StateMenus);
        EXPECT_EQ(g_GameSettings.winner, 0);
        // Moves the cursor away from the box, so that its picture can be read against plain black.
        MoveMouse(900, 650);
        Frame();
        // The box and the cursor stand above the show's black.
        const uint32_t box = Pixel(262, 300), cursor = Pixel(902, 656), beside = Pixel(960, 700);
        EXPECT_GT(Red(box) + Green(box) + Blue(box), 60) << std::hex << box;
        EXPECT_NE(cursor, beside) << std::hex << cursor;
        EXPECT_EQ(Red(beside) + Green(beside) + Blue(beside), 0) << std::hex << beside;
        MoveMouse(500, 390);
        // The click lands on the button of the message and closes it.
        Click();
        EXPECT_FALSE(g_MenuManager->MessageShown());
        // The winner is still 0, which counts as not won, so these frames are enough for the show
        // to go to its end and leave the stack.
        Frames(3);
        // A fight never fought is neither won nor counted.
        EXPECT_FALSE(OnStack(story));
        EXPECT_EQ(g_MenuManager->Top(), below);
        EXPECT_EQ(Profile()->storyProgress, c.progress);
        EXPECT_EQ(Profile()->points, 0);
        EXPECT_EQ(Profile()->fights[0], 0);
    }
}

TEST_F(MenuStoryTest, ADamagedStoryProgressInTheProfileFileDrawsAndResponds) {
    for (int progress : {13, 14, 9999, -3}) {
        SCOPED_TRACE(progress);
        Profile()->storyProgress = progress;
        // Saved, reset to the default and loaded again, so the damaged number really passes
        // through the file and is not just left in memory.
        g_Profiles.Save();
        g_Profiles.Deserialize(nullptr, 0);
        g_Profiles.Load();
        ASSERT_EQ(g_Profiles.GetStoryProgress(), progress);
        // From step 0 the progress decides where the show opens: 13 at the credits, 14 and 9999 at
        // the end, -3 at the start.
        story->step = 0;
        UIMenu* below = g_MenuManager->Top();
        story->Show();
        Frame();
        if (progress == 13) {
            // The credits first; their end closes the show.
            EXPECT_EQ(g_MenuManager->Top(), g_MenuManager->menuCredits);
            g_MenuManager->menuCredits->Hide();
            Frame();
        }
        if (progress < 0) {
            EXPECT_EQ(story->step, 1);
            // The first frame only moves from step 0 to step 1, and the slide comes with the
            // second. The name is empty because the rows before showed no slide, so the negative
            // value has to stay last.
            EXPECT_EQ(NameOf(story->layerA), "");
            Frame();
            EXPECT_EQ(NameOf(story->layerA), "slide_01");
            PressEscape();
            EXPECT_EQ(story->step, 3);
            story->Hide();
            continue;
        }
        EXPECT_FALSE(OnStack(story));
        EXPECT_EQ(story->step, 1);
        // The menus below are on top again and run.
        TestPushKey(kEscape, false);
        Frame();
        EXPECT_EQ(g_MenuManager->Top(), below);
    }
}

TEST_F(MenuStoryTest, TheSlidesAreDrawnUnderTheFrame) {
    At(6);
    story->timer = 1.5;  // past the white fade
    Frames(2);
    ASSERT_EQ(story->step, 6);
    // Step 6 shows its second layer whole from the start, so the pixel must have that slide's
    // colour, 96, 158, 70, and nothing of the one below.
    const Rgba over = SlideColour(14);  // slide_04a_a, shown whole over slide_04a
    const uint32_t centre = Pixel(512, 384);
    EXPECT_NEAR(Red(centre), over.r, 3);
    EXPECT_NEAR(Green(centre), over.g, 3);
    EXPECT_NEAR(Blue(centre), over.b, 3);
    At(18);
    story->timer = 1.5;
    Frames(2);
    // Here the upper layers are empty, so the bottom slide shows through as 124, 137, 105.
    // Leftovers of step 6 would change it.
    const Rgba alone = SlideColour(21);  // slide_06 with no layers
    const uint32_t c = Pixel(512, 384);
    EXPECT_NEAR(Red(c), alone.r, 3);
    EXPECT_NEAR(Green(c), alone.g, 3);
    EXPECT_NEAR(Blue(c), alone.b, 3);
    // The frame's border covers the slide at the edge.
    const uint32_t edge = Pixel(4, 4);
    // Passes as soon as red or green is at least 4 away from the slide's colour.
    EXPECT_FALSE(std::abs(Red(edge) - alone.r) < 4 && std::abs(Green(edge) - alone.g) < 4);
}

TEST_F(MenuStoryTest, LoadedSlidesComeBackAfterALostDeviceAndReleaseDeletesThem) {
    // This step shows two slides at once, so both must come back after the reset and no others.
    At(30);
    Frame();
    ASSERT_EQ(LoadedSlides(), (std::vector<std::string>{"slide_14", "slide_14_a"}));
    story->OnLostDevice();
    EXPECT_TRUE(LoadedSlides().empty());
    story->OnResetDevice();
    EXPECT_EQ(LoadedSlides(), (std::vector<std::string>{"slide_14", "slide_14_a"}));
    // The screen leaves the stack before Release deletes its slides and controls, so nothing draws
    // them afterwards.
    story->Hide();
    story->Release();
    EXPECT_TRUE(story->slides.empty());
    EXPECT_TRUE(story->controls.empty());
    // Built again, as after a graphics restart.
    story->Create();
    EXPECT_EQ(story->slides.size(), size_t(MenuStory::kSlideCount));
    EXPECT_EQ(story->controls.size(), size_t(4));
}

}  // namespace
