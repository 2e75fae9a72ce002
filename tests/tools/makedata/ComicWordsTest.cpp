// The comic's words name the arena the story really fights in next: a story fight is held at
// its opponent's home, so a page may name an arena only where every character's fight is
// held there.
#include "game/GameSettings.h"
#include "makedata/MakeData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace {

std::string Lower(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += char(std::tolower(c < 128 ? int(c) : '?'));
    return out;
}

// The arenas a text names, by LocationId.
std::set<int> ArenasNamed(const std::u16string& text) {
    static const std::pair<const char*, int> kNames[] = {
        {"factory", 0}, {"pool", 1}, {"scrapyard", 2}, {"building site", 3}, {"car park", 4},
        {"estate", 5},  {"cage", 6}, {"test room", 7}, {"test arena", 7}};
    std::set<int> named;
    const std::string t = Lower(text);
    for (const auto& [name, location] : kNames)
        if (t.find(name) != std::string::npos) named.insert(location);
    return named;
}

// Where every character's story fight at this progress is held, or -1 where it differs.
int FightArena(int progress) {
    int arena = GetHomeLocation(StoryOpponents[0][progress]);
    for (int c = 1; c < kCharacterCount; ++c)
        if (GetHomeLocation(StoryOpponents[c][progress]) != arena) return -1;
    return arena;
}

// The story fight each page leads to in the slide show (the closing pages follow the last).
const std::map<std::string, int> kPageFight = {
    {"slide_01", 0},  {"slide_02", 0},  {"slide_03", 1},  {"slide_04", 1},  {"slide_04a", 1},
    {"slide_04b", 1}, {"slide_04c", 1}, {"slide_04d", 1}, {"slide_05", 1},  {"slide_06", 7},
    {"slide_07", 7},  {"slide_08", 12}, {"slide_09", 12}, {"slide_10", 12}, {"slide_11", 12},
    {"slide_12", 12}, {"slide_13", 12}, {"slide_14", 12}, {"slide_15", 12}, {"slide_16", 12},
    {"slide_17", 12}, {"slide_18", 12}, {"slide_19", 12},
};

TEST(ComicWords, EveryArenaNamedIsWhereTheNextFightIsHeld) {
    const std::vector<ComicWords> pages = ComicPageWords();
    ASSERT_EQ(pages.size(), kPageFight.size());
    size_t naming = 0;
    for (const ComicWords& page : pages) {
        SCOPED_TRACE(page.slide);
        ASSERT_EQ(kPageFight.count(page.slide), 1u);
        const int arena = FightArena(kPageFight.at(page.slide));
        std::vector<std::u16string> texts = page.said;
        texts.push_back(page.caption);
        for (const std::u16string& text : texts)
            for (int named : ArenasNamed(text)) {
                ++naming;
                EXPECT_EQ(named, arena) << Lower(text);
            }
    }
    // The story does name its places.
    EXPECT_GE(naming, 5u);
}

// The story menu's chapters, in the language file, start at these fights.
TEST(ComicWords, ChapterTitlesNameTheirFirstFightsArena) {
    const std::u16string lang = LangIniText();
    const int chapterFight[6] = {0, 1, 1, 7, 12, 12};
    for (int c = 1; c <= 6; ++c) {
        const std::u16string key = u"MK_CHAPTER" + std::u16string(1, char16_t('0' + c)) + u"=";
        const size_t at = lang.find(key);
        ASSERT_NE(at, std::u16string::npos) << c;
        const size_t end = lang.find(u'\r', at);
        const std::u16string title = lang.substr(at + key.size(), end - at - key.size());
        SCOPED_TRACE(Lower(title));
        ASSERT_FALSE(title.empty());
        for (int named : ArenasNamed(title)) EXPECT_EQ(named, FightArena(chapterFight[c - 1]));
    }
}

TEST(ComicWords, EveryCaptionStaysInsideItsPanel) {
    for (const ComicWords& page : ComicPageWords()) {
        SCOPED_TRACE(page.slide);
        EXPECT_LT(page.captionTextRight, page.captionBoxRight - 10);
        EXPECT_LE(page.captionBoxRight, page.panelRight - 18);
    }
}

}  // namespace

TEST(ComicWords, EveryBalloonStaysInsideItsPanelAndHoldsItsLine) {
    size_t balloons = 0;
    for (const ComicWords& page : ComicPageWords()) {
        SCOPED_TRACE(page.slide);
        for (const ComicWords::Balloon& b : page.balloons) {
            ++balloons;
            EXPECT_GE(b.left, b.panelLeft);
            EXPECT_LE(b.right, b.panelRight);
            EXPECT_GE(b.top, b.panelTop);
            EXPECT_LE(b.bottom, b.panelBottom);
            // The lettering clear of the ink at both ends.
            EXPECT_GE(b.textLeft, b.left + 30);
            EXPECT_LE(b.textRight, b.right - 30);
        }
    }
    EXPECT_GE(balloons, 20u);
}

// The cage's pages look at the fight from inside its fence, however tall the panel.
TEST(ComicPanels, EveryCagePanelLooksFromInsideTheFence) {
    size_t cage = 0;
    for (const ComicWords& page : ComicPageWords())
        for (const ComicPanel& panel : ComicPanels(page.slide)) {
            if (panel.view.location != LocationKlatka) continue;
            SCOPED_TRACE(page.slide + " at " + std::to_string(panel.x));
            ++cage;
            const float out = std::hypot(panel.view.eye.x, panel.view.eye.z);
            EXPECT_LT(out, kCageFenceApothem - 0.3f);
            EXPECT_LT(panel.view.fov, 1.6f) << "no fish-eye";
        }
    EXPECT_GE(cage, 20u);
}
