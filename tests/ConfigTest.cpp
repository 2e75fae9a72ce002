/*
 * These tests drive LoadConfig and SaveConfig through config.cfg in a temporary directory and
 * watch the global settings records that both functions share. A test changes the records, saves
 * or writes raw bytes by hand, loads, and then compares fields or the joined bytes of the records.
 * The file is stored with a 0x0D put before each 0x0A byte, so file offsets and sizes differ from
 * those of the records. The lock password tests use the same record and check that clear text and
 * digest are both accepted by CheckLockPassword.
 */
#include "Config.h"

#include "TestSupport.h"
#include "platform/fs/Path.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include <sodium.h>

namespace {

// The records are globals and outlive a test, so the defaults are put back before each one. A test
// that relies on a kept value, such as a short file leaving a field alone, depends on this.
class ConfigTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        SetDefaultConfig();
    }
};

// The count of 0x0A bytes in the records is the number of bytes the saved file grows by.
size_t CountByte(const std::vector<uint8_t>& v, uint8_t b) {
    return std::count(v.begin(), v.end(), b);
}

// Joins the records in file order: video, sound, control, lock. The tests overlay file bytes on
// this from offset 0, so another order here would make the expected bytes wrong.
std::vector<uint8_t> RawRecords() {
    std::vector<uint8_t> raw;
    auto add = [&](const void* p, size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        raw.insert(raw.end(), b, b + n);
    };
    add(&g_VideoSettings, sizeof g_VideoSettings);
    add(&g_SoundSettings, sizeof g_SoundSettings);
    add(&g_ControlSettings, sizeof g_ControlSettings);
    add(&g_ParentalLockSettings, sizeof g_ParentalLockSettings);
    return raw;
}

}  // namespace

TEST_F(ConfigTest, MissingFileGivesDefaults) {
    // Spoils the control record so that its expected values must come from LoadConfig and not from
    // SetUp. With no file the defaults are written again, whereas a short file leaves the rest as
    // it was.
    std::memset(&g_ControlSettings, 0x7F, sizeof g_ControlSettings);
    LoadConfig();
    EXPECT_EQ(g_ControlSettings.player[0].keys[SlotForward], 32);
    EXPECT_EQ(g_ControlSettings.player[1].keys[SlotForward], 203);
    EXPECT_EQ(g_ControlSettings.player[1].joyButtons[SlotForward], 33);
    EXPECT_EQ(g_ControlSettings.player[1].keys[SlotBlock], 157);
    EXPECT_EQ(g_VideoSettings.width, 1024);
    EXPECT_EQ(g_VideoSettings.textureFilter, FilterAnisotropic2);
    EXPECT_EQ(g_SoundSettings.musicVolume, 70);
    EXPECT_EQ(std::u16string(g_SoundSettings.musicDirectory), u"sounds\\mymusic");
    EXPECT_EQ(g_ParentalLockSettings.lockOn, 0);
}

TEST_F(ConfigTest, LineFeedAndEofBytesRoundTrip) {
    g_SoundSettings.masterVolume = 10;           // 0x0A
    g_SoundSettings.musicVolume = 26;            // 0x1A, not an end of file
    g_SoundSettings.musicDirectory[0] = 0x0A0D;  // raw bytes 0D 0A
    g_ControlSettings.player[1].keys[SlotBlock] = 99;
    // Taken before the save: it gives the line feed count for the size check and the bytes to
    // compare after loading.
    std::vector<uint8_t> raw = RawRecords();
    SaveConfig();

    std::vector<uint8_t> file = ReadBytes("config.cfg");
    // Counted, not fixed at 2: besides masterVolume and the low half of the directory's first
    // character, other record bytes may also be 0x0A.
    EXPECT_EQ(file.size(), ConfigFileSize() + CountByte(raw, 0x0A));
    // masterVolume sits right after the 36-byte video record.
    EXPECT_EQ(file[36], 0x0D);
    EXPECT_EQ(file[37], 0x0A);
    // The record bytes 0D 0A are stored as 0D 0D 0A.
    const uint8_t stored[] = {0x0D, 0x0D, 0x0A};
    // The 0x0D is written as it is and the 0x0A gains its own 0x0D. Reading drops one 0x0D before
    // the 0x0A, which gives back 0D 0A.
    auto it = std::search(file.begin(), file.end(), std::begin(stored), std::end(stored));
    EXPECT_NE(it, file.end());

    // Wipes the saved values from memory, so the checks below can be met by the file alone.
    // Reading has to go on past 0x1A to restore what follows it.
    SetDefaultConfig();
    LoadConfig();
    EXPECT_EQ(g_SoundSettings.masterVolume, 10);
    EXPECT_EQ(g_SoundSettings.musicVolume, 26);
    EXPECT_EQ(g_SoundSettings.musicDirectory[0], 0x0A0D);
    EXPECT_EQ(g_ControlSettings.player[1].keys[SlotBlock], 99);
    EXPECT_EQ(RawRecords(), raw);
}

TEST_F(ConfigTest, ShortFileFillsWhatItHolds) {
    // Width 800 and height 600, nothing else.
    WriteBytes("config.cfg", {0x20, 0x03, 0, 0, 0x58, 0x02, 0, 0});
    // Differs from the default of 70, so finding 55 afterwards shows that loading a short file
    // does not reset the records first.
    g_SoundSettings.musicVolume = 55;
    LoadConfig();
    EXPECT_EQ(g_VideoSettings.width, 800);
    EXPECT_EQ(g_VideoSettings.height, 600);
    EXPECT_EQ(g_VideoSettings.worldTextureQuality, 1);  // not in the file: kept
    EXPECT_EQ(g_SoundSettings.musicVolume, 55);
}

// Each file is translated first and then laid over the records from their first byte. The bytes
// are expected back unchecked, even where they make no sensible setting.
TEST_F(ConfigTest, DamagedFilesFillWhatTheyHold) {
    using Bytes = std::vector<uint8_t>;
    // Parentheses give n copies of b; braces would ask for a list of two elements.
    auto repeat = [](size_t n, uint8_t b) { return Bytes(n, b); };
    auto join = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The records' bytes from the start that each file sets; the rest keep the defaults.
    struct Case {
        const char* name;
        Bytes file;
        Bytes records;
    } cases[] = {
        {"empty", {}, {}},
        {"one byte", {0x7F}, {0x7F}},
        {"line feed pair", {0x0D, 0x0A, 0x05}, {0x0A, 0x05}},
        {"lone line feed", {0x0A, 0x05}, {0x0A, 0x05}},
        {"lone carriage return", {0x0D, 0x05}, {0x0D, 0x05}},
        {"return before a pair", {0x0D, 0x0D, 0x0A}, {0x0D, 0x0A}},
        {"pair then return", {0x0D, 0x0A, 0x0D}, {0x0A, 0x0D}},
        {"two pairs", {0x0D, 0x0A, 0x0D, 0x0A}, {0x0A, 0x0A}},
        {"line feed then return", {0x0A, 0x0D, 0x41}, {0x0A, 0x0D, 0x41}},
        {"end-of-file byte", {0x1A, 0x1A, 0x42}, {0x1A, 0x1A, 0x42}},
        {"pair across the first record's end", join(repeat(35, 0x11), {0x0D, 0x0A, 0x22}),
         join(repeat(35, 0x11), {0x0A, 0x22})},
        {"pairs make a long file fit", join(repeat(1300, 0x33), repeat(1, 0x44)),
         repeat(1292, 0x33)},
        {"pairs shorten the records", join(repeat(1291, 0x33), {0x0D, 0x0A, 0x55}),
         join(repeat(1291, 0x33), {0x0A})},
    };
    // The cases fix the order of the work: translate, then cut. In the last one 1291 bytes and a
    // pair become 1292, which fills the records, so 0x55 is dropped. The 1301-byte file is
    // likewise cut at 1292. With 35 bytes before a pair, the 0x0A is the last byte of the 36-byte
    // video record and 0x22 the first of the sound record.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("config.cfg", c.file);
        // Needed in each round, since bytes loaded by the case before would otherwise stay behind
        // the new prefix.
        SetDefaultConfig();
        Bytes expected = RawRecords();
        // An assertion that stops the test, because the copy below would write past the end of a
        // shorter vector.
        ASSERT_LE(c.records.size(), expected.size());
        std::copy(c.records.begin(), c.records.end(), expected.begin());
        LoadConfig();
        EXPECT_EQ(RawRecords(), expected);
    }
}

TEST_F(ConfigTest, FailedSaveKeepsTheOldFile) {
    g_SoundSettings.masterVolume = 42;
    SaveConfig();
    std::vector<uint8_t> before = ReadBytes("config.cfg");
    // The temporary file cannot be created: the save fails, the old file stays whole.
    std::filesystem::create_directory("config.cfg.tmp");
    // This value must not reach the file; the save is expected to fail before config.cfg is
    // touched.
    g_SoundSettings.masterVolume = 7;
    SaveConfig();
    EXPECT_EQ(ReadBytes("config.cfg"), before);
    // Neither 42 nor 7, so the last check tells a loaded value from one left in memory.
    g_SoundSettings.masterVolume = 0;
    LoadConfig();
    EXPECT_EQ(g_SoundSettings.masterVolume, 42);
}

// A password may sit in the record as clear text until a save, which writes a digest in its place.
// Both forms must answer CheckLockPassword alike.
TEST_F(ConfigTest, ClearPasswordBecomesDigestOnSave) {
    WStrCopy(g_ParentalLockSettings.password, 255, u"tajne");
    g_ParentalLockSettings.lockOn = 1;
    EXPECT_TRUE(CheckLockPassword(u"tajne"));
    EXPECT_FALSE(CheckLockPassword(u"tajn"));
    SaveConfig();

    std::vector<uint8_t> file = ReadBytes("config.cfg");
    const char16_t clear[] = u"tajne";
    auto* clearBytes = reinterpret_cast<const uint8_t*>(clear);
    // Five characters of two bytes make 10; the terminator is left out so that the text is found
    // whatever follows it.
    EXPECT_EQ(std::search(file.begin(), file.end(), clearBytes, clearBytes + 10), file.end());

    // Without this the clear text still in memory could satisfy the checks after loading.
    std::memset(&g_ParentalLockSettings, 0, sizeof g_ParentalLockSettings);
    LoadConfig();
    EXPECT_TRUE(LockPasswordIsDigest());
    EXPECT_TRUE(CheckLockPassword(u"tajne"));
    EXPECT_FALSE(CheckLockPassword(u"Tajne"));
    EXPECT_FALSE(CheckLockPassword(u""));
}

TEST_F(ConfigTest, EachPasswordGetsItsOwnSalt) {
    SetLockPassword(u"haslo");
    // A copy, because the second SetLockPassword overwrites the same field.
    std::u16string first(g_ParentalLockSettings.password);
    SetLockPassword(u"haslo");
    std::u16string second(g_ParentalLockSettings.password);
    EXPECT_NE(first, second);
    // A digest shorter than 255 characters leaves room for its terminator in the field.
    EXPECT_LT(first.size(), 255u);
    EXPECT_TRUE(CheckLockPassword(u"haslo"));
    // An empty password is stored as an empty field, not as the digest of an empty text.
    SetLockPassword(u"");
    EXPECT_EQ(g_ParentalLockSettings.password[0], 0);
}

TEST_F(ConfigTest, UnterminatedClearPasswordIsBounded) {
    for (char16_t& c : g_ParentalLockSettings.password) c = u'x';
    // Non-zero bytes here too, so a read that ran on into this field would find no terminator and
    // see more than 255 characters.
    std::memset(g_ParentalLockSettings.reserved0, 0x41, 4);
    EXPECT_TRUE(CheckLockPassword(std::u16string(255, u'x').c_str()));
    EXPECT_FALSE(CheckLockPassword(std::u16string(256, u'x').c_str()));
}

TEST_F(ConfigTest, DigestCountsOnlyAtTheCostTheGameWrites) {
    // sodium_init returns 1 when the library is already initialised, which is no failure.
    ASSERT_GE(sodium_init(), 0);
    SetLockPassword(u"haslo");
    const std::string ours = Utf16ToUtf8(g_ParentalLockSettings.password);
    // The cost text lies between two dollar signs, as in "$m=65536,t=2,p=1$". costAt is the first
    // sign and saltAt the second, so withCost can swap what stands between and keep the salt and
    // hash.
    const size_t costAt = ours.find("$m=");
    const size_t saltAt = ours.find('$', costAt + 1);
    ASSERT_NE(saltAt, std::string::npos);
    auto withCost = [&](const char* cost) {
        return ours.substr(0, costAt + 1) + cost + ours.substr(saltAt);
    };
    // Hashing can fail for want of memory; the empty string it then gives is caught by the
    // assertion in the loop.
    auto hashed = [](unsigned long long ops, size_t memory) {
        char out[crypto_pwhash_STRBYTES];
        return crypto_pwhash_str(out, "haslo", 5, ops, memory) == 0 ? std::string(out) : "";
    };
    struct Case {
        const char* name;
        std::string digest;
        bool matches;
    } cases[] = {
        {"the game's own", ours, true},
        {"more passes", hashed(3, crypto_pwhash_MEMLIMIT_INTERACTIVE), false},
        {"less memory", hashed(crypto_pwhash_OPSLIMIT_INTERACTIVE, 8u << 20), false},
        {"least cost", hashed(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN), false},
        {"four gigabytes", withCost("m=4194304,t=2,p=1"), false},
        {"a billion passes", withCost("m=65536,t=1000000000,p=1"), false},
        {"more lanes", withCost("m=65536,t=2,p=4"), false},
    };
    // The digests from hashed are genuine ones of the right password, so cost alone must turn them
    // down. In the altered ones m counts kibibytes: 4194304 is 4 GiB, against the game's 65536, or
    // 64 MiB.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.digest.empty());
        std::memset(g_ParentalLockSettings.password, 0, sizeof g_ParentalLockSettings.password);
        WStrCopy(g_ParentalLockSettings.password, 255, Utf8ToUtf16(c.digest).c_str());
        EXPECT_EQ(CheckLockPassword(u"haslo"), c.matches);
        EXPECT_FALSE(CheckLockPassword(u"hasla"));
    }
}
