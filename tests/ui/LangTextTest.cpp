/*
 * Checks how menu texts, key names and the language are looked up in lang.ini, first with small
 * files written by each test and then with the generated one. A file written between two lookups
 * takes effect at the next, so the tests can rewrite it as they go. Menu and key lookups return a
 * pointer into one shared buffer, which is why results are copied into a string before being
 * compared. The last test lists the expected keys and asks the generated file for each.
 */
#include "TestSupport.h"
#include "makedata/MakeData.h"
#include "platform/text/Ini.h"
#include "platform/text/Text.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string U8(const char16_t* s) {
    return Utf16ToUtf8(s);
}

class LangText : public TempDirTest {
protected:
    // This member hides the global WriteLang of the generator, so a test that wants the generated
    // file has to call ::WriteLang.
    void WriteLang(std::u16string_view text) { WriteBytes("lang.ini", Utf16Le(text)); }
};

}  // namespace

TEST_F(LangText, LineBreaksInMenuTextsOnly) {
    // The doubled backslashes put a literal backslash and n into the file, while the single ones
    // are real line ends. TAIL ends in a lone backslash, which has no n after it and must survive.
    WriteLang(u"[MENU]\r\nT=A\\nB\r\nTWO=\\n\\n\r\nTAIL=x\\\r\n[KEY]\r\nT=A\\nB\r\n");
    EXPECT_EQ(std::u16string(GetMenuText(u"T", nullptr)), u"A\r\nB");
    EXPECT_EQ(std::u16string(GetMenuText(u"TWO", nullptr)), u"\r\n\r\n");
    EXPECT_EQ(std::u16string(GetMenuText(u"TAIL", nullptr)), u"x\\");
    // A key text keeps the backslash and n as they stand and gets a blank in front.
    EXPECT_EQ(std::u16string(GetKeyText(u"T", nullptr)), u" A\\nB");
    // The conversion also applies to a fallback and to the key itself.
    EXPECT_EQ(std::u16string(GetMenuText(u"NONE", u"one\\ntwo")), u"one\r\ntwo");
    // With neither an entry nor a fallback the key itself is returned.
    EXPECT_EQ(std::u16string(GetMenuText(u"K\\nEY", nullptr)), u"K\r\nEY");
}

TEST_F(LangText, MissingTexts) {
    struct Case {
        const char* name;
        // The case without a file has to come first, because the file written for the second stays
        // in the directory.
        bool file;
    } cases[] = {{"no file", false}, {"file without the keys", true}};
    for (const Case& c : cases) {
        if (c.file) WriteLang(u"[MENU]\r\nOTHER=x\r\n[KEY]\r\nOTHER=y\r\n");
        EXPECT_EQ(std::u16string(GetMenuText(u"MM_ONEPLAYER", nullptr)), u"MM_ONEPLAYER") << c.name;
        // A missing key name leaves just the leading blank, whereas a missing menu text shows its
        // key.
        EXPECT_EQ(std::u16string(GetKeyText(u"KEY_TAB", nullptr)), u" ") << c.name;
        EXPECT_EQ(GetLanguage(), LanguagePL) << c.name;
    }
}

TEST_F(LangText, FallbackTexts) {
    struct Case {
        const char16_t *key, *fallback, *shown;
    } cases[] = {
        {u"MM_LOGUOT", u"Zmień profil", u"Zmień profil"},
        {u"MI_DYNAMIC", u"Dynamiczne obiekty", u"Dynamiczne obiekty"},
        {u"MP_DELETEQUESTION", u"Czy na pewno\nchcesz usunąć ten profil?",
         u"Czy na pewno\nchcesz usunąć ten profil?"},
        {u"MK_COMIC", u"Komiksy :", u"Komiksy :"},
    };
    // There is no file yet, so each fallback is shown. The third holds a real line feed, which
    // passes through unchanged: just the backslash and n pair is converted.
    for (const Case& c : cases) EXPECT_EQ(std::u16string(GetMenuText(c.key, c.fallback)), c.shown);
    // The file's text wins over the fallback.
    WriteLang(u"[MENU]\r\nMM_LOGUOT=Switch profile\r\nMK_COMIC=Comics :\r\n");
    EXPECT_EQ(std::u16string(GetMenuText(u"MM_LOGUOT", u"Zmień profil")), u"Switch profile");
    // A file that lacks this one key still leaves the fallback in force.
    EXPECT_EQ(std::u16string(GetMenuText(u"MI_DYNAMIC", u"Dynamiczne obiekty")),
              u"Dynamiczne obiekty");
}

TEST_F(LangText, LanguageCodes) {
    // The code must match exactly: en, ENG, an unknown code and an empty value all give Polish.
    // Section and key names ignore case, as the lower-case HU entry shows, but the key counts only
    // inside its own section.
    struct Case {
        const char16_t* file;
        int32_t language;
    } cases[] = {
        {u"[LANGUAGE]\nLANGUAGE=PL\n", LanguagePL},  {u"[LANGUAGE]\nLANGUAGE=EN\n", LanguageEN},
        {u"[LANGUAGE]\nLANGUAGE=CZ\n", LanguageCZ},  {u"[LANGUAGE]\nLANGUAGE=SK\n", LanguageSK},
        {u"[LANGUAGE]\nLANGUAGE=HU\n", LanguageHU},  {u"[LANGUAGE]\nLANGUAGE=en\n", LanguagePL},
        {u"[LANGUAGE]\nLANGUAGE=\n", LanguagePL},    {u"[LANGUAGE]\nLANGUAGE=DE\n", LanguagePL},
        {u"[LANGUAGE]\nLANGUAGE=ENG\n", LanguagePL}, {u"[language]\nlanguage=HU\n", LanguageHU},
        {u"[MENU]\nLANGUAGE=EN\n", LanguagePL},
    };
    for (const Case& c : cases) {
        WriteLang(c.file);
        EXPECT_EQ(GetLanguage(), c.language) << U8(c.file);
    }
}

TEST_F(LangText, OneSharedBuffer) {
    WriteLang(u"[MENU]\r\nA=first\r\nB=second\r\n[KEY]\r\nKEY_TAB=Tab\r\n");
    const char16_t* a = GetMenuText(u"A", nullptr);
    const char16_t* b = GetMenuText(u"B", nullptr);
    // The second lookup overwrites the first, so a now reads second. A caller that needs two texts
    // at once must copy the first before asking for the next.
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::u16string(a), u"second");
    const char16_t* k = GetKeyText(u"KEY_TAB", nullptr);
    // Key names go through the same buffer, so this lookup changes what a and b point to as well.
    EXPECT_EQ(k, g_MenuTextBuffer);
    EXPECT_EQ(std::u16string(a), u" Tab");
}

TEST_F(LangText, LongTextsAreCut) {
    std::u16string longText(400, u'x');
    WriteLang(u"[MENU]\r\nLONG=" + longText + u"\r\n[KEY]\r\nLONG=" + longText + u"\r\n");
    // 400 characters are cut to 254. The blank before a key name is not counted in that limit, so
    // the key text below comes to 255 characters plus the terminator.
    EXPECT_EQ(std::u16string(GetMenuText(u"LONG", nullptr)), std::u16string(254, u'x'));
    EXPECT_EQ(std::u16string(GetKeyText(u"LONG", nullptr)), u" " + std::u16string(254, u'x'));
}

namespace {

std::u16string W(const std::string& s) {
    return Utf8ToUtf16(s);
}

// Every key the game looks up, spelled out from the groups it uses.
std::vector<std::string> Split(const std::string& words) {
    std::vector<std::string> out;
    size_t pos = 0;
    while ((pos = words.find_first_not_of(' ', pos)) != std::string::npos) {
        size_t end = words.find(' ', pos);
        // For the last word end is npos; substr then stops at the end of the string, and the next
        // search from npos finds nothing and ends the loop.
        out.push_back(words.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

std::vector<std::u16string> MenuKeys() {
    // The adjacent literals are joined before splitting, so each piece must end in a blank or its
    // last key would run into the next.
    std::vector<std::string> k = Split(
        "M_APPLY M_BACK M_CANCEL M_NEXT M_NO M_OK M_START M_YES MA_ALERT MA_INFO MC_PLAYER "
        "MC_PLAYER0 MC_PLAYER1 MC_CONTROLER MC_CONTROLER0 MC_CONTROLER1 MC_MOVE MC_ACTION "
        "MC_FORWARD MC_BACK MC_JUMP MC_DUCK MC_LEFT MC_RIGHT MC_BLOCK MC_PUNCH1 MC_PUNCH2 "
        "MC_KICK1 MC_KICK2 MC_WEAPON MC_KOMBO MC_KOMBOWEAPON MC_NEWKOMBO MF_SKIN MF_DRES "
        "MF_METAL MF_KIBOL MF_ZIOMAL MF_PUNK MF_ZUL MF_KMIOT MF_PLAYER1 MF_PLAYER2 "
        "MF_NEWFIGHTER MG_QUICKGAME MG_PRACTICE MG_SURVIVAL MG_STORY MI_PARENTLOCK MI_PASSWORD "
        "MI_RETYPE MI_DYNAMIC MI_PASSWORDERROR1 MI_PASSWORDERROR2 MIG_BACK2GAME MIG_AGAIN "
        "MIG_OPTIONS MIG_BACK2MENU MIG_EXIT MIG_MENUQUESTION MIG_EXITQUESTION MK_NEW "
        "MK_NEWQUESTION MK_CONTINUE MK_COMIC ML_LOCATION ML_NEWLOCATION ML_LOADING ML_LOADING. "
        "ML_LOADING.. ML_LOADING... MM_ONEPLAYER MM_TWOPLAYERS MM_OPTIONS MM_CREDITS MM_LOGUOT "
        "MM_EXIT MM_EXITQUESTION MO_VIDEO MO_SOUND MO_CONTROL MO_GAME MP_OK MP_NEW MP_EDIT "
        "MP_DELETE MP_DELETEQUESTION MP_CHARACTER MP_NAME MP_DEFNAME MS_VOLUME MS_VOLUMEMASTER "
        "MS_VOLUMEMUSIC MS_VOLUMEFIGHTERS MS_VOLUMEWORLD MS_MUSIC MS_MUSICSOURCE "
        "MS_MUSICDIRECTORY MS_MUSICRANDOM MS_POWER MS_DEFENSE MS_HEALTH MS_RESPECT MS_NOTUSE "
        "MS_PROGRESS MS_WEAPONS MS_LOCATIONS MS_FIGHTERS MS_KOMBOS MS_WINS MS_HITS MS_TIME "
        "MS_MORE MS_DISTANCE MSS_SUM MSS_WINS MSS_FAVOURITE MSS_MOREUSEATTACKS "
        "MSS_MOREUSEWEAPONS MV_RESOLUTION MV_QUALITY MV_QUALITYWORLD MV_QUALITYFIGHTERS "
        "MV_QUALITYSHADOWS MV_FILTR MV_DYNAMICSHADOWS MW_NEWWEAPON ");
    // Both ends are included: 1 to 6 with the suffix S adds MC_KOMBO1S up to MC_KOMBO6S, and 0 to
    // 10 adds eleven keys.
    auto range = [&k](const std::string& prefix, int from, int to, const std::string& suffix) {
        for (int i = from; i <= to; ++i) k.push_back(prefix + std::to_string(i) + suffix);
    };
    range("MC_KOMBO", 1, 6, "");
    range("MC_KOMBO", 1, 6, "S");
    range("MC_KOMBOWEAPON", 1, 6, "");
    range("MC_KOMBOWEAPON", 1, 6, "S");
    range("MD_DIFF", 1, 4, "");
    for (const char* f : {"SKIN", "DRES", "METAL", "KIBOL", "ZIOMAL", "PUNK"}) {
        range(std::string("MF_") + f, 1, 2, "");
    }
    range("MF_IQ", 0, 10, "");
    range("MK_CHAPTER", 1, 6, "");
    range("ML_LEVEL", 1, 8, "");
    range("MS_MUSICSOURCE", 0, 3, "");
    range("MV_QUALITY", 0, 3, "");
    range("MW_WEAPON", 0, 29, "");
    std::vector<std::u16string> out;
    for (const std::string& s : k) out.push_back(W(s));
    return out;
}

std::vector<std::u16string> KeyKeys() {
    std::vector<std::string> k = {
        "KEY_BACKSPACE", "KEY_TAB",         "KEY_ENTER",   "KEY_LCTRL",   "KEY_RCTRL",
        "KEY_LSHIFT",    "KEY_RSHIFT",      "KEY_LALT",    "KEY_RALT",    "KEY_SPACE",
        "KEY_CAPSLOCK",  "KEY_HOME",        "KEY_END",     "KEY_PAGEUP",  "KEY_PAGEDOWN",
        "KEY_INSERT",    "KEY_DELETE",      "KEY_UP",      "KEY_DOWN",    "KEY_LEFT",
        "KEY_RIGHT",     "KEY_NUMPADENTER", "KEY_NUMPAD.", "KEY_NUMPAD+", "KEY_NUMPAD-",
        "KEY_NUMPAD*",   "KEY_NUMPAD/",     "KEY_NUMPAD,", "JOY_PADD_UP", "JOY_PADD_DOWN",
        "JOY_PADD_LEFT", "JOY_PADD_RIGHT"};
    // The 32 names above, 10 digits, 32 buttons and 8 axes with two directions each make the 90
    // keys the test counts.
    for (int i = 0; i <= 9; ++i) k.push_back("KEY_NUMPAD" + std::to_string(i));
    for (int i = 1; i <= 32; ++i) k.push_back("JOY_BUTTON" + std::to_string(i));
    for (int i = 1; i <= 8; ++i) {
        k.push_back("JOY_AXIS" + std::to_string(i) + "_P");
        k.push_back("JOY_AXIS" + std::to_string(i) + "_M");
    }
    std::vector<std::u16string> out;
    for (const std::string& s : k) out.push_back(W(s));
    return out;
}

}  // namespace

TEST_F(LangText, GeneratedFileHoldsEveryKey) {
    ASSERT_TRUE(::WriteLang("."));
    std::vector<uint8_t> bytes = ReadBytes("lang.ini");
    // Stops here if the file is too short for the two bytes read next, the byte order mark of
    // little-endian UTF-16.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);

    const std::vector<std::u16string> menu = MenuKeys(), keys = KeyKeys();
    // A set drops repeats, so a key listed twice or lost from a list changes the count. Adding a
    // key means raising the number too.
    EXPECT_EQ(std::set<std::u16string>(menu.begin(), menu.end()).size(), 230u);
    EXPECT_EQ(std::set<std::u16string>(keys.begin(), keys.end()).size(), 90u);
    char16_t out[256];
    for (const std::u16string& key : menu) {
        // Reads the file directly with a control character as the default, so a missing key can be
        // told from an empty value. GetMenuText would return the key itself and hide the gap.
        IniReadString("lang.ini", u"MENU", key.c_str(), u"\x1F", out, 255);
        EXPECT_NE(std::u16string(out), u"\x1F") << "missing " << Utf16ToUtf8(key);
        EXPECT_NE(out[0], 0) << "empty " << Utf16ToUtf8(key);
        EXPECT_NE(out[0], u' ') << Utf16ToUtf8(key);
    }
    for (const std::u16string& key : keys) {
        // A missing name comes back as a lone blank, so index 1 is then the terminator. An empty
        // value fails the same check.
        const char16_t* text = GetKeyText(key.c_str(), nullptr);
        // Shown behind the one blank the lookup puts in front.
        EXPECT_NE(text[1], 0) << "missing " << Utf16ToUtf8(key);
        EXPECT_NE(text[1], u' ') << Utf16ToUtf8(key);
    }
    EXPECT_EQ(GetLanguage(), LanguageEN);
    EXPECT_EQ(std::u16string(GetMenuText(u"MP_DEFNAME", nullptr)), u"Player");
}
