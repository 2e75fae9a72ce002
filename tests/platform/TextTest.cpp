/*
 * Checks the conversions between UTF-16 and the UTF-8 that serves as the narrow encoding, with the
 * buffer rules of the two C-style converters, and the comparisons that ignore case.
 */
#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <cstring>

// The emoji lies outside the basic plane, so it needs a surrogate pair in UTF-16 and four bytes in
// UTF-8.
TEST(Text, Utf16RoundTripsThroughUtf8) {
    const std::u16string cases[] = {u"", u"abc", u"Zażółć gęślą jaźń", u"Příliš žluťoučký",
                                    u"\U0001F600 emoji"};
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(c)), c);
}

TEST(Text, WideToAnsiLengths) {
    char buffer[8] = "keep";
    // A length of zero or less with a given buffer writes nothing, not even a terminator.
    EXPECT_EQ(WideToAnsi(u"xyz", buffer, 0), buffer);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(WideToAnsi(u"xyz", buffer, -2), buffer);
    EXPECT_STREQ(buffer, "keep");

    EXPECT_STREQ(WideToAnsi(u"sounds", buffer, sizeof buffer), "sounds");
    // Cut to the buffer without splitting a character: "ąąąą" is 8 bytes of UTF-8.
    EXPECT_STREQ(WideToAnsi(u"ąąąą", buffer, sizeof buffer), "ąąą");

    // A null buffer with length -1 asks for a new one, which the caller must release with
    // delete[].
    char* allocated = WideToAnsi(u"Łódź", nullptr, -1);
    EXPECT_STREQ(allocated, "Łódź");
    allocated = WideToAnsi(u"again", allocated, -1);  // frees the old buffer
    EXPECT_STREQ(allocated, "again");
    delete[] allocated;
}

TEST(Text, AnsiToWideAllocates) {
    char16_t* w = AnsiToWide("Gęś", nullptr, -1);
    EXPECT_EQ(std::u16string(w), u"Gęś");
    // Passing the earlier result back hands it over, so only the new pointer may be used
    // afterwards.
    w = AnsiToWide("", w, -1);
    EXPECT_EQ(w[0], 0);
    delete[] w;
}

TEST(Text, CaseInsensitiveCompare) {
    EXPECT_EQ(WStrICmp(u"Meshes\\Fighters", u"meshes\\FIGHTERS"), 0);
    EXPECT_NE(WStrICmp(u"abc", u"abd"), 0);
    EXPECT_TRUE(EqualsNoCase("Textures", "tEXTURES"));
    EXPECT_FALSE(EqualsNoCase("Textures", "Texture"));
}
