/*
 * Covers the INI reader at two levels. CIniFile is fed bytes or text directly, to check decoding
 * and the rules for sections and keys, while IniReadString goes through files in a temporary
 * directory with a fixed output buffer. The later tests change a file between two reads and set
 * its time stamp by hand, to pin down when the second read must see the new text and when it may
 * answer from the first.
 */
#include "platform/text/Ini.h"

#include "TestSupport.h"
#include "platform/fs/Path.h"
#include "platform/text/Text.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

namespace {

// Starts with the mark FE FF and then stores each code unit high byte first. A surrogate pair is
// simply two units.
std::vector<uint8_t> Utf16Be(std::u16string_view text) {
    std::vector<uint8_t> out = {0xFE, 0xFF};
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c & 0xFF));
    }
    return out;
}

std::vector<uint8_t> Utf8(std::u16string_view text, bool bom) {
    std::string s = Utf16ToUtf8(text);
    std::vector<uint8_t> out(s.begin(), s.end());
    if (bom) out.insert(out.begin(), {0xEF, 0xBB, 0xBF});
    return out;
}

// Find returns null for an absent key, which becomes a marker text here. That keeps a missing key
// apart from one that is present with an empty value.
std::u16string Lookup(const CIniFile& ini, std::u16string_view section, std::u16string_view key) {
    const std::u16string* v = ini.Find(section, key);
    return v ? *v : u"<missing>";
}

}  // namespace

TEST(IniFile, EveryEncodingGivesTheSameTexts) {
    // Line ends are mixed on purpose: two lines end in a bare line feed and the others in a
    // carriage return with one.
    const std::u16string text =
        u"[MENU]\r\nPL=Zażółć gęślą jaźń\r\nCZ=Příliš žluťoučký kůň\nHU=Árvíztűrő tükörfúrógép\r\n";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"UTF-16 LE with mark", Utf16Le(text, true)},
        {"UTF-16 LE without mark", Utf16Le(text, false)},
        {"UTF-16 BE with mark", Utf16Be(text)},
        {"UTF-8 with mark", Utf8(text, true)},
        {"UTF-8 without mark", Utf8(text, false)},
    };
    for (const Case& c : cases) {
        CIniFile ini;
        ini.Parse(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(Lookup(ini, u"MENU", u"PL"), u"Zażółć gęślą jaźń") << c.name;
        EXPECT_EQ(Lookup(ini, u"MENU", u"CZ"), u"Příliš žluťoučký kůň") << c.name;
        EXPECT_EQ(Lookup(ini, u"MENU", u"HU"), u"Árvíztűrő tükörfúrógép") << c.name;
    }
}

TEST(IniFile, Lookups) {
    CIniFile ini;
    // The first of two equal names wins, for keys and for sections. The later [MENU] matches
    // [Menu] without regard to case, so its key Late is not found. A value begins after the first
    // equals sign, so Equation gives a=b. Blanks around names and values are trimmed, while quotes
    // and backslashes stay as written. A lone carriage return also ends a line, as after [ KEY ].
    ini.ParseText(
        u"orphan=before any section\n"
        u"; a comment=not a key\n"
        u"[Menu]\n"
        u"  Title  =  Main menu  \n"
        u"Title=second one loses\n"
        u"Equation=a=b\n"
        u"Escaped=A\\nB\n"
        u"Quoted=\"as written\"\n"
        u"Dotted...=three dots\n"
        u"NUMPAD+=plus\n"
        u"Empty=\n"
        u"no equals sign here\n"
        u"[ KEY ]\r"
        u"Title=key section\n"
        u"[MENU]\n"
        u"Late=second section of the same name\n");
    struct Case {
        std::u16string section, key, expected;
    } cases[] = {
        {u"MENU", u"TITLE", u"Main menu"},
        {u"menu", u"title", u"Main menu"},
        {u"MENU", u"Equation", u"a=b"},
        {u"MENU", u"Escaped", u"A\\nB"},
        {u"MENU", u"Quoted", u"\"as written\""},
        {u"MENU", u"Dotted...", u"three dots"},
        {u"MENU", u"Dotted", u"<missing>"},
        {u"MENU", u"numpad+", u"plus"},
        {u"MENU", u"Empty", u""},
        {u"MENU", u"orphan", u"<missing>"},
        {u"MENU", u"; a comment", u"<missing>"},
        {u"MENU", u"Late", u"<missing>"},
        {u"Key", u"Title", u"key section"},
        {u"LANGUAGE", u"LANGUAGE", u"<missing>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lookup(ini, c.section, c.key), c.expected)
            << Utf16ToUtf8(c.section) << "/" << Utf16ToUtf8(c.key);
}

class IniRead : public TempDirTest {};

TEST_F(IniRead, DefaultsAndCapacity) {
    WriteBytes("test.ini", Utf16Le(u"[S]\r\nK=abcdef\r\n"));
    char16_t out[8];
    // The return value is the number of characters copied, without the terminator.
    EXPECT_EQ(IniReadString("test.ini", u"S", u"K", u"dflt", out, 8), 6u);
    EXPECT_EQ(std::u16string(out), u"abcdef");
    // The capacity includes the terminator: with room for 4, three characters of abcdef fit and
    // the result is still terminated.
    EXPECT_EQ(IniReadString("test.ini", u"S", u"K", nullptr, out, 4), 3u);
    EXPECT_EQ(std::u16string(out), u"abc");
    EXPECT_EQ(IniReadString("test.ini", u"S", u"missing", u"dflt", out, 8), 4u);
    EXPECT_EQ(std::u16string(out), u"dflt");
    // A null default counts as empty text, so the buffer is still terminated and does not keep
    // what the call before left there.
    EXPECT_EQ(IniReadString("test.ini", u"T", u"K", nullptr, out, 8), 0u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(IniReadString("nofile.ini", u"S", u"K", u"dflt", out, 8), 4u);
    EXPECT_EQ(std::u16string(out), u"dflt");
    // Game paths: backslashes and any case.
    EXPECT_EQ(IniReadString(".\\TEST.INI", u"S", u"K", nullptr, out, 8), 6u);
}

TEST_F(IniRead, SeesTheFileChange) {
    char16_t out[32];
    WriteBytes("c.ini", Utf16Le(u"[S]\nK=first\n"));
    IniReadString("c.ini", u"S", u"K", nullptr, out, 32);
    EXPECT_EQ(std::u16string(out), u"first");
    std::vector<uint8_t> next = Utf16Le(u"[S]\nK=second one\n");
    // Replaces the file between two reads of the same name; the next read must not answer with the
    // text of the first.
    ASSERT_TRUE(FsWriteFileAtomic("c.ini", next.data(), next.size()));
    IniReadString("c.ini", u"S", u"K", nullptr, out, 32);
    EXPECT_EQ(std::u16string(out), u"second one");
    ASSERT_EQ(std::remove("c.ini"), 0);
    // Once the file is gone the default applies, even though its contents were read a moment ago.
    IniReadString("c.ini", u"S", u"K", u"gone", out, 32);
    EXPECT_EQ(std::u16string(out), u"gone");
}

// Rewrites the file in place and gives it back the stamp it had: to the reader it is the same
// file, as a rewrite within one clock tick is.
void RewriteKeepingStamp(const char* path, const std::vector<uint8_t>& bytes) {
    // The stamp has to be taken before the write, which changes it.
    struct stat st;
    ASSERT_EQ(::stat(path, &st), 0);
    // Opens without truncating, so the new bytes must be as many as the old ones or the old tail
    // would remain. The callers' first and fir5t have the same length.
    FILE* f = std::fopen(path, "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    // Closing flushes the data and so touches the modification time. It must come before the stamp
    // is put back.
    std::fclose(f);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path, times, 0), 0);
}

// Sets access and modification time alike to now plus the given seconds; a negative number lies in
// the past.
void StampFromNow(const char* path, time_t seconds) {
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec += seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path, times, 0), 0);
}

TEST_F(IniRead, ASettledFileIsReadOnceAndAFreshOneUntilItSettles) {
    // The file always holds fir5t at the second read, under an unchanged stamp. Getting first back
    // therefore shows that the earlier read was reused, and fir5t that the file was opened again.
    struct Case {
        const char* what;
        time_t stamp;  // seconds from now
        const char16_t* after;
    };
    // A stamp older than the read means the file had settled and its contents may be kept. A stamp
    // 10 seconds ahead gives no such assurance, as a later write could carry the same one.
    const Case cases[] = {{"an hour old: not read again", -3600, u"first"},
                          {"a second old, stamped finer than seconds: not read again", -1,
                           u"first"},
                          {"stamped after the read: read again", 10, u"fir5t"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char16_t out[32];
        WriteBytes("c.ini", Utf16Le(u"[S]\nK=first\n"));
        StampFromNow("c.ini", c.stamp);
        IniReadString("c.ini", u"S", u"K", nullptr, out, 32);
        EXPECT_EQ(std::u16string(out), u"first");
        RewriteKeepingStamp("c.ini", Utf16Le(u"[S]\nK=fir5t\n"));
        IniReadString("c.ini", u"S", u"K", nullptr, out, 32);
        EXPECT_EQ(std::u16string(out), c.after);
        ASSERT_EQ(std::remove("c.ini"), 0);
    }
}
