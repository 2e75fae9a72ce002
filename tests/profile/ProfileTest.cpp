/*
 * Checks the profile list and its file, profile.prf, by saving with one list and loading with
 * another, or by writing hand-made bytes and loading those. The file is an 8-byte header, count
 * and current index, followed by 912-byte records copied straight from memory, with line feeds
 * translated on the way. Loading has to end with at least one usable profile, whatever the bytes
 * were. The later tests cover selection, deletion and unlock queries in memory, and the statistics
 * a single record works out from its counters.
 */
#include "profile/Profile.h"

#include "TestSupport.h"
#include "game/GameSettings.h"
#include "makedata/MakeData.h"
#include "platform/fs/Path.h"
#include "platform/sys/Sys.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>

namespace {

// Each test gets a new fixture and so an empty list; tests that run a table of cases create a list
// per case to keep them apart.
class Profiles : public TempDirTest {
protected:
    CProfileList list;

    // The stream of a profile file before the line-feed translation.
    static std::vector<uint8_t> Stream(int32_t count, int32_t current,
                                       const std::vector<ProfileRecord>& records) {
        // The count is written as given, not taken from the records, so a header can disagree with
        // what follows it.
        std::vector<uint8_t> out(8);
        std::memcpy(out.data(), &count, 4);
        std::memcpy(out.data() + 4, &current, 4);
        for (const ProfileRecord& r : records) {
            // The record's memory layout is the file layout, so the bytes are appended unchanged.
            const auto* p = reinterpret_cast<const uint8_t*>(&r);
            out.insert(out.end(), p, p + sizeof r);
        }
        return out;
    }
    // Goes through AddProfile so that the unlocks and starting values are filled in, then returns
    // a copy that outlives the local list.
    static ProfileRecord Named(const char16_t* name, int32_t character = 1) {
        CProfileList l;
        l.AddProfile(name, character);
        return *l.GetProfile(0);
    }
    // A missing record gives a text instead of a null pointer, so a failed comparison prints
    // something readable.
    std::u16string NameOf(int32_t index) {
        const ProfileRecord* r = list.GetProfile(index);
        return r ? std::u16string(r->name) : u"<none>";
    }
};

}  // namespace

TEST_F(Profiles, NewProfileForEachCharacter) {
    struct Case {
        // The one location open at the start depends on the character: character 1 starts with
        // location 3, character 5 with location 1.
        int32_t character, home;
    } cases[] = {{0, 0}, {1, 3}, {2, 2}, {3, 4}, {4, 5}, {5, 1}};
    for (const Case& c : cases) {
        CProfileList l;
        // Selecting in an empty list is allowed; the profile added next is then found as the
        // current one through index -1.
        l.SetCurrent(0);
        l.AddProfile(u"Kuba", c.character);
        ASSERT_EQ(l.GetCount(), 1);
        const ProfileRecord& r = *l.GetProfile(-1);
        EXPECT_EQ(std::u16string(r.name), u"Kuba");
        EXPECT_EQ(r.character, c.character);
        EXPECT_EQ(l.GetPower(), 20.0f);
        EXPECT_EQ(l.GetDefense(), 20.0f);
        EXPECT_EQ(l.GetHealth(), 20.0f);
        for (int f = 0; f < kProfileFighterSlots; ++f)
            EXPECT_EQ(r.fighterUnlocked[f], f < 6 ? 1 : 0) << "fighter " << f;
        for (int w = 0; w < kProfileWeaponSlots; ++w)
            EXPECT_EQ(r.weaponUnlocked[w], w == 0 ? 1 : 0) << "weapon " << w;
        for (int loc = 0; loc < kProfileLocationSlots; ++loc)
            EXPECT_EQ(r.locationUnlocked[loc], loc == c.home ? 1 : 0) << "location " << loc;
        EXPECT_EQ(r.CountUnlockedFighters(), 6);
        EXPECT_EQ(r.CountUnlockedWeapons(), 1);
        EXPECT_EQ(r.CountUnlockedLocations(), 1);
        EXPECT_EQ(r.CountUnlockedCombos(), 0);
        // Everything after the unlock bytes starts at zero.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
        // Goes over raw bytes rather than fields, so each later counter and any padding is
        // covered. This matters because the record is saved byte for byte.
        for (size_t i = offsetof(ProfileRecord, comboUnlocked); i < sizeof r; ++i)
            ASSERT_EQ(bytes[i], 0) << "byte " << i << " of character " << c.character;
        EXPECT_EQ(r.storyProgress + r.storyDifficulty + r.bestSurvival + r.storyWeapon, 0);
    }
}

TEST_F(Profiles, NamesAreCutAt255) {
    // The limit counts UTF-16 units, and this letter is one unit: 255 of them leave the last of
    // the 256 slots for the terminator.
    std::u16string longName(300, u'ż');
    list.AddProfile(longName.c_str(), 2);
    EXPECT_EQ(NameOf(0), std::u16string(255, u'ż'));
    // Replaces name and character of the record at index 0 in place.
    list.SetProfile(u"Ola", 4, 0);
    EXPECT_EQ(NameOf(0), u"Ola");
    EXPECT_EQ(list.GetProfile(0)->character, 4);
    // No leftovers of the longer name behind the terminator.
    const ProfileRecord& r = *list.GetProfile(0);
    // "Ola" fills slots 0 to 2. Slot 3 is its terminator, and the slots up to 254 held the longer
    // name before.
    for (int i = 3; i < kProfileNameLength; ++i) ASSERT_EQ(r.name[i], 0) << i;
}

// Saves two records with awkward byte values and expects a second list to read back identical
// memory.
TEST_F(Profiles, CountersSurviveTheFile) {
    // These bytes mean something to text-mode files. On a little-endian machine 0x0A0D is stored
    // as 0D 0A; writing makes that 0D 0D 0A, and reading must join just the last two to get 0D 0A
    // back. 0x1A must not end the reading early.
    struct Case {
        const char* name;
        int32_t value;
    } cases[] = {{"line feed", 0x0A},       {"end of file mark", 0x1A},
                 {"carriage return", 0x0D}, {"CR LF in one counter", 0x0A0D},
                 {"LF CR", 0x0D0A},         {"all line feeds", 0x0A0A0A0A},
                 {"negative", -1}};
    for (const Case& c : cases) {
        CProfileList out;
        // The name puts 0A and 0D into the text part of the record too.
        out.AddProfile(u"A\nB\rC", 5);
        out.AddProfile(u"second", 0);
        // Points at the list's own record, so the edits below are what Save writes.
        ProfileRecord& r = *out.GetProfile(1);
        r.attackUses[3] = c.value;
        r.weaponUses[17] = c.value;
        r.gamesPerLocation[7] = c.value;
        r.points = c.value;
        r.playTimeMs = static_cast<uint32_t>(c.value);
        r.distance = 10.0 + c.value;
        r.comboUnlocked[0] = 0x0A;
        // A current index other than 0 shows that the header field is really read back.
        out.SetCurrent(1);
        out.Save();

        CProfileList in;
        in.Load();
        ASSERT_EQ(in.GetCount(), 2) << c.name;
        EXPECT_EQ(in.GetCurrentIndex(), 1) << c.name;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(std::memcmp(in.GetProfile(i), out.GetProfile(i), sizeof(ProfileRecord)), 0)
                << c.name << " record " << i;
    }
}

// Looks at the bytes on disk, first as Save writes them and then as Load reads them.
TEST_F(Profiles, FileUsesTheLineFeedTranslation) {
    ProfileRecord r = Named(u"x");
    r.points = 0x0A;
    list.AddProfile(u"x", 1);
    *list.GetProfile(0) = r;
    list.Save();
    std::vector<uint8_t> file = ReadBytes("profile.prf");
    // count 1, index 0, and one extra byte for the one 0x0A in the record.
    ASSERT_EQ(file.size(), 8u + 912u + 1u);
    // The points counter lies 612 bytes into the record. Its low byte 0A comes first and gets a 0D
    // in front, which moves the rest of the file by one byte.
    EXPECT_EQ(file[8 + 612], 0x0D);
    EXPECT_EQ(file[8 + 613], 0x0A);

    // On reading, CR LF is one LF; a CR alone stays a CR.
    std::vector<uint8_t> stream = Stream(1, 0, {r});
    // Set before encoding, so the offset is that of the plain record. The next byte is 0, hence
    // this CR is not part of a pair.
    stream[8 + 616] = 0x0D;  // survivalPoints: a lone CR
    std::vector<uint8_t> raw = TextModeEncode(stream.data(), stream.size());
    WriteBytes("profile.prf", raw);
    CProfileList in;
    in.Load();
    ASSERT_EQ(in.GetCount(), 1);
    EXPECT_EQ(in.GetProfile(0)->points, 0x0A);
    EXPECT_EQ(in.GetProfile(0)->survivalPoints, 0x0D);
}

// The header's count is only an upper bound: loading keeps the whole records that are present. A
// current index outside them becomes 0, and with no record left the default profile takes their
// place.
TEST_F(Profiles, DamagedFiles) {
    ProfileRecord a = Named(u"first"), b = Named(u"second");
    // Written without encoding, which works because decoding changes nothing but CR LF pairs.
    std::vector<uint8_t> two = Stream(2, 1, {a, b});
    // A fixed seed gives the same noise on each run, so a failing round can be repeated.
    std::mt19937 gen(7);
    // Large enough for the header and three records, 8 + 3 * 912 = 2744 bytes.
    std::vector<uint8_t> noise(3000);
    for (uint8_t& x : noise) x = static_cast<uint8_t>(gen());
    // A count of 0x7FFFFFFF before one record must load one profile and not reserve room for the
    // claimed number. When the second record lacks 100 bytes it is dropped whole, and the stored
    // index 1 then falls back to 0.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::u16string> names;  // empty: the default profile alone
        int32_t current;
    } cases[] = {
        {"empty", {}, {}, 0},
        {"short header", {1, 0, 0}, {}, 0},
        {"count only", {1, 0, 0, 0}, {}, 0},
        {"count 0", Stream(0, 0, {a}), {}, 0},
        {"negative count", Stream(-3, 0, {a}), {}, 0},
        {"huge count", Stream(0x7FFFFFFF, 0, {a}), {u"first"}, 0},
        {"second record cut short", {two.begin(), two.end() - 100}, {u"first"}, 0},
        {"header without records", Stream(2, 1, {}), {}, 0},
        {"count 2 with current index 5", Stream(2, 5, {a, b}), {u"first", u"second"}, 0},
        {"negative current index", Stream(2, -1, {a, b}), {u"first", u"second"}, 0},
        {"whole file", two, {u"first", u"second"}, 1},
        {"extra bytes after the records",
         [&] {
             auto v = two;
             v.insert(v.end(), 500, 0x55);
             return v;
         }(),
         {u"first", u"second"},
         1},
    };
    for (const Case& c : cases) {
        WriteBytes("profile.prf", c.bytes);
        CProfileList l;
        l.Load();
        // Without a language file in the folder the default name stays as its text key.
        if (c.names.empty()) {
            ASSERT_EQ(l.GetCount(), 1) << c.name;
            EXPECT_EQ(std::u16string(l.GetProfile(0)->name), u"MP_DEFNAME") << c.name;
        } else {
            ASSERT_EQ(l.GetCount(), static_cast<int32_t>(c.names.size())) << c.name;
            for (size_t i = 0; i < c.names.size(); ++i)
                EXPECT_EQ(std::u16string(l.GetProfile(int32_t(i))->name), c.names[i]) << c.name;
        }
        EXPECT_EQ(l.GetCurrentIndex(), c.current) << c.name;
    }

    // Random bytes: whatever is read, the list holds whole records and a current one.
    for (int round = 0; round < 20; ++round) {
        for (uint8_t& x : noise) x = static_cast<uint8_t>(gen());
        // Counts 0 to 3 replace the random one, which would nearly always be huge or negative; so
        // the rounds reach the reading of records with different counts.
        int32_t count = round % 4;
        std::memcpy(noise.data(), &count, 4);
        // Any length from 0 to 2999 bytes, so the cut can fall in the header, inside a record or
        // behind the last one.
        WriteBytes("profile.prf", {noise.begin(), noise.begin() + gen() % noise.size()});
        CProfileList l;
        l.Load();
        ASSERT_GE(l.GetCount(), 1);
        ASSERT_NE(l.GetProfile(-1), nullptr);
        for (int i = 0; i < l.GetCount(); ++i) {
            const ProfileRecord* r = l.GetProfile(i);
            // Finding a zero before the end of the array proves that the name is terminated.
            EXPECT_NE(std::find(r->name, r->name + kProfileNameLength, 0),
                      r->name + kProfileNameLength);
            EXPECT_GE(r->character, 0);
            EXPECT_LT(r->character, kCharacterCount);
        }
    }
}

// Loading repairs single fields and keeps the record, instead of dropping it.
TEST_F(Profiles, StoredFieldsOutOfRangeAreMended) {
    ProfileRecord r = Named(u"x");
    for (char16_t& ch : r.name) ch = u'q';  // no terminator
    r.character = 9;
    ProfileRecord s = Named(u"y", 3);
    s.character = -4;
    // The temporary stream lives to the end of the full expression, so its data pointer is still
    // valid while the encoder reads it.
    WriteBytes("profile.prf", TextModeEncode(Stream(2, 0, {r, s}).data(), 8 + 2 * 912));
    list.Load();
    ASSERT_EQ(list.GetCount(), 2);
    // The last slot is overwritten with the terminator, so 255 of the 256 letters remain.
    EXPECT_EQ(NameOf(0), std::u16string(255, u'q'));
    // Both 9 and -4 become 0: a bad character is reset, not moved to the nearest valid one.
    EXPECT_EQ(list.GetProfile(0)->character, 0);
    EXPECT_EQ(list.GetProfile(1)->character, 0);
    // The rows a character picks stay inside the tables.
    EXPECT_EQ(StoryOpponents[list.GetProfile(0)->character][0], FighterKmiot);
}

// An empty folder has no profile file, so Load makes a default profile. Its character is checked
// by range, and whichever it is, its home location must be open.
TEST_F(Profiles, DefaultProfileInAnEmptyFolder) {
    GameSeed(1234);
    list.Load();
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetCurrentIndex(), 0);
    EXPECT_EQ(NameOf(0), u"MP_DEFNAME");
    int32_t character = list.GetProfile(0)->character;
    EXPECT_GE(character, 0);
    EXPECT_LT(character, kCharacterCount);
    EXPECT_EQ(list.IsLocationUnlocked(GetHomeLocation(character), -1), 1);
    list.Save();
    // Decoded first, because the size on disk grows by one for each 0A byte in the data.
    std::vector<uint8_t> file =
        TextModeDecode(ReadBytes("profile.prf").data(), ReadBytes("profile.prf").size());
    ASSERT_EQ(file.size(), 8u + 912u);
    int32_t count, current;
    std::memcpy(&count, file.data(), 4);
    std::memcpy(&current, file.data() + 4, 4);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(current, 0);
}

// With the language file present the name key resolves to real text.
TEST_F(Profiles, DefaultProfileOnTheDataTree) {
    ASSERT_TRUE(WriteLang("."));
    list.Load();
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(NameOf(0), u"Player");
}

// The new data goes to a temporary file first, so a failed write leaves the previous profiles
// untouched.
TEST_F(Profiles, FailedSaveKeepsTheOldFile) {
    list.AddProfile(u"kept", 1);
    list.Save();
    std::vector<uint8_t> before = ReadBytes("profile.prf");
    // A folder where the temporary file would go makes the write fail.
    ASSERT_EQ(::mkdir("profile.prf.tmp", 0755), 0);
    list.AddProfile(u"lost", 2);
    list.Save();
    EXPECT_EQ(ReadBytes("profile.prf"), before);
    EXPECT_EQ(list.GetCount(), 2);  // still in memory
    ASSERT_EQ(::rmdir("profile.prf.tmp"), 0);
    // Once the obstacle is gone the same list saves both profiles: the failure did not change it.
    list.Save();
    CProfileList in;
    in.Load();
    EXPECT_EQ(in.GetCount(), 2);
}

// After a deletion the current index is 0, whichever profile was removed. Even index 4 of four
// profiles, which removes nothing, moves the selection from 1 to 0.
TEST_F(Profiles, DeleteMakesTheFirstCurrent) {
    struct Case {
        int32_t current, removed;
        std::vector<std::u16string> left;
    } cases[] = {
        {2, 2, {u"a", u"b", u"d"}},   // the current one
        {2, -1, {u"a", u"b", u"d"}},  // the current one by -1
        {2, 0, {u"b", u"c", u"d"}},   // another one
        {0, 3, {u"a", u"b", u"c"}},
        {1, 4, {u"a", u"b", u"c", u"d"}},  // outside the list: nothing removed
    };
    for (const Case& c : cases) {
        CProfileList l;
        for (const char16_t* n : {u"a", u"b", u"c", u"d"}) l.AddProfile(n, 0);
        l.SetCurrent(c.current);
        l.DeleteProfile(c.removed);
        EXPECT_EQ(l.GetCurrentIndex(), 0) << c.removed;
        ASSERT_EQ(l.GetCount(), static_cast<int32_t>(c.left.size())) << c.removed;
        for (size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(std::u16string(l.GetProfile(int32_t(i))->name), c.left[i]) << c.removed;
    }
    // Removing the last profile leaves index 0 with no record behind it, so the index alone does
    // not tell whether a profile exists.
    CProfileList one;
    one.AddProfile(u"only", 0);
    one.DeleteProfile(-1);
    EXPECT_EQ(one.GetCount(), 0);
    EXPECT_EQ(one.GetProfile(-1), nullptr);
    EXPECT_EQ(one.GetCurrentIndex(), 0);
}

// SetCurrent clamps to the list: with three profiles -5 gives 0 and 99 gives 2. GetProfile does
// not clamp and returns null one past the end.
TEST_F(Profiles, SetCurrentAndGetProfile) {
    struct Case {
        int32_t count, index, current;
    } cases[] = {{3, 1, 1}, {3, -5, 0}, {3, 3, 2}, {3, 99, 2}, {0, 2, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        CProfileList l;
        for (int i = 0; i < c.count; ++i) l.AddProfile(u"p", 0);
        l.SetCurrent(c.index);
        EXPECT_EQ(l.GetCurrentIndex(), c.current) << c.count << "/" << c.index;
        EXPECT_EQ(l.GetProfile(c.count), nullptr);
        EXPECT_EQ(l.GetProfile(-1) != nullptr, c.count > 0);
    }
}

TEST_F(Profiles, UnlockQueriesClampTheItem) {
    list.AddProfile(u"p", 3);  // home location 4
    ProfileRecord& r = *list.GetProfile(0);
    // The highest slots are opened so that clamping shows: weapon 40 answers 1 only if it is read
    // as slot 29.
    r.weaponUnlocked[29] = 1;
    r.fighterUnlocked[13] = 1;
    r.locationUnlocked[7] = 1;
    r.comboUnlocked[11] = 1;
    struct Case {
        const char* what;
        // A member pointer lets one table drive all four queries, which share the arguments item
        // and profile index.
        uint8_t (CProfileList::*query)(int32_t, int32_t);
        int32_t item;
        uint8_t expected;
    } cases[] = {
        {"weapon 0", &CProfileList::IsWeaponUnlocked, 0, 1},
        {"weapon 1", &CProfileList::IsWeaponUnlocked, 1, 0},
        {"weapon -7 as 0", &CProfileList::IsWeaponUnlocked, -7, 1},
        {"weapon 40 as 29", &CProfileList::IsWeaponUnlocked, 40, 1},
        {"fighter 6", &CProfileList::IsFighterUnlocked, 6, 0},
        {"fighter 99 as 13", &CProfileList::IsFighterUnlocked, 99, 1},
        {"fighter -1 as 0", &CProfileList::IsFighterUnlocked, -1, 1},
        {"location 4", &CProfileList::IsLocationUnlocked, 4, 1},
        {"location 8 as 7", &CProfileList::IsLocationUnlocked, 8, 1},
        {"location -1 as 0", &CProfileList::IsLocationUnlocked, -1, 0},
        {"combo 11", &CProfileList::IsComboUnlocked, 11, 1},
        {"combo 12", &CProfileList::IsComboUnlocked, 12, 0},
        {"combo -1", &CProfileList::IsComboUnlocked, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((list.*c.query)(c.item, -1), c.expected) << c.what;
        EXPECT_EQ((list.*c.query)(c.item, 0), c.expected) << c.what;
        // There is no profile 1, so the answer is locked even for items that profile 0 has open.
        EXPECT_EQ((list.*c.query)(c.item, 1), 0) << c.what << " without a profile";
    }
}

// The last of the eight locations is left out, so 9 games there lose to 5 elsewhere. Equal counts
// go to the lower index, and without a positive count the result is -1.
TEST(ProfileRecordStats, FavouriteLocation) {
    struct Case {
        std::vector<int32_t> games;
        int32_t favourite;
    } cases[] = {
        {{0, 5, 5, 0, 0, 0, 0, 9}, 1},    {{0, 0, 0, 0, 0, 0, 0, 0}, -1},
        {{0, 0, 0, 0, 0, 0, 0, 50}, -1},  {{3, 0, 0, 0, 0, 0, 4, 0}, 6},
        {{-2, -1, 0, 0, 0, 0, 0, 0}, -1}, {{1, 1, 1, 1, 1, 1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        ProfileRecord r{};
        std::copy(c.games.begin(), c.games.end(), r.gamesPerLocation);
        EXPECT_EQ(r.GetFavouriteLocation(), c.favourite);
    }
}

// Ranks slots by use count, highest first, and returns the slot index or -1 when no used slot has
// that rank. In the "descending" case counts 30, 12, 7 and 1 give slots 9, 0, 20 and 2, then -1.
TEST(ProfileRecordStats, TopWeaponsAndAttacks) {
    struct Use {
        int index, count;
    };
    struct Case {
        const char* name;
        std::vector<Use> uses;
        std::vector<int32_t> ranking;  // ranks 0..4
    } cases[] = {
        {"nothing used", {}, {-1, -1, -1, -1, -1}},
        {"one weapon", {{17, 4}}, {17, -1, -1, -1, -1}},
        {"descending", {{2, 1}, {9, 30}, {20, 7}, {0, 12}}, {9, 0, 20, 2, -1}},
        {"last slot", {{23, 2}, {1, 1}}, {23, 1, -1, -1, -1}},
        {"negative counts never rank", {{3, -5}, {4, 1}}, {4, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        ProfileRecord r{};
        for (const Use& u : c.uses) {
            // The same uses go to both arrays, so the indices have to stay below the 24 attack
            // slots.
            r.weaponUses[u.index] = u.count;
            r.attackUses[u.index] = u.count;
        }
        for (int rank = 0; rank < 5; ++rank) {
            EXPECT_EQ(r.GetTopWeapon(rank), c.ranking[rank]) << c.name << " rank " << rank;
            EXPECT_EQ(r.GetTopAttack(rank), c.ranking[rank]) << c.name << " rank " << rank;
        }
    }
    // Attack counters are 24: the pairs a weapon query left behind must not leak in.
    ProfileRecord r{};
    // Slot 29 exists for weapons but not for attacks, and the weapon query runs first to leave its
    // pairs behind.
    r.weaponUses[29] = 8;
    r.attackUses[0] = 1;
    EXPECT_EQ(r.GetTopWeapon(0), 29);
    // Ranks 1 and 23 are valid but have no used attack; the others lie outside the attack slots.
    for (int rank : {-1, 1, 23, 24, 29, 30}) EXPECT_EQ(r.GetTopAttack(rank), -1) << rank;
    EXPECT_EQ(r.GetTopAttack(0), 0);
}

// Orders larger counts first, as a sort callback: -1 puts the first argument ahead. The extreme
// pair would overflow if the counts were simply subtracted, and equal counts give 0 although the
// indices differ.
TEST(ProfileRecordStats, CompareUseCounts) {
    struct Case {
        int32_t a, b, result;
    } cases[] = {{5, 3, -1}, {3, 5, 1}, {4, 4, 0}, {0, -1, -1}, {INT32_MIN, INT32_MAX, 1}};
    for (const Case& c : cases) {
        UseCountPair x{0, c.a}, y{1, c.b};
        EXPECT_EQ(CompareUseCounts(&x, &y), c.result) << c.a << " vs " << c.b;
    }
}
