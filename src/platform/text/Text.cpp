/*
 * Converts text between UTF-16 and UTF-8 and gives null-tolerant copy and compare helpers for
 * UTF-16 strings. A decoder takes one code point from a view and moves the caller's index on, and
 * an appender encodes it, so each conversion is a loop of the two. Damaged input becomes U+FFFD,
 * so a conversion has no error result. The two buffer functions at the end run these conversions
 * and then fit the result into a given or newly allocated buffer.
 */
#include "platform/text/Text.h"

#include <cstring>

namespace {

// Decodes one code point from UTF-16; advances i. Lone surrogates become U+FFFD.
char32_t NextUtf16(std::u16string_view s, size_t& i) {
    char32_t c = s[i++];
    if (c >= 0xD800 && c <= 0xDBFF) {
        if (i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
            char32_t low = s[i++];
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        // The unit after a lone high surrogate is not consumed, so the next call decodes it by
        // itself.
        return 0xFFFD;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) return 0xFFFD;
    return c;
}

// Expects a value up to 0x10FFFF, which NextUtf16 guarantees. U+20AC takes the three-byte branch
// and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one code point from UTF-8; malformed bytes become U+FFFD one at a time.
char32_t NextUtf8(std::string_view s, size_t& i) {
    unsigned char b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = 0;
    char32_t c = 0;
    if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        c = b & 0x07;
    } else {
        return 0xFFFD;
    }
    if (i + extra > s.size()) return 0xFFFD;
    for (int k = 0; k < extra; ++k) {
        unsigned char cb = static_cast<unsigned char>(s[i + k]);
        // The index still stands just after the lead byte, so the byte that broke the sequence is
        // read afresh: E2 41 42 gives U+FFFD, 'A', 'B'.
        if ((cb & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (cb & 0x3F);
    }
    i += extra;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
    return c;
}

// The reverse of NextUtf16: 0x1F600 leaves 0xF600 after the subtraction and is written as D83D
// DE00.
void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

char16_t LowerUnit(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? c + 32 : c;
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) AppendUtf8(out, NextUtf16(text, i));
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // A code point never takes more UTF-16 units than it had UTF-8 bytes, so this reservation is
    // enough for the whole result.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) AppendUtf16(out, NextUtf8(text, i));
    return out;
}

size_t WStrLen(const char16_t* text) {
    if (!text) return 0;
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

void WStrCopy(char16_t* dest, size_t capacity, const char16_t* src) {
    if (!dest || capacity == 0) return;
    size_t n = 0;
    if (src) {
        // The + 1 keeps room for the terminator; with capacity 1 the result is an empty string.
        while (n + 1 < capacity && src[n]) {
            dest[n] = src[n];
            ++n;
        }
    }
    dest[n] = 0;
}

int WStrCmp(const char16_t* a, const char16_t* b) {
    if (!a) a = u"";
    if (!b) b = u"";
    while (*a && *a == *b) ++a, ++b;
    return static_cast<int>(*a) - static_cast<int>(*b);
}

// The result is the difference of the lowered units, so '_' (0x5F) sorts before the letters of
// either case.
int WStrICmp(const char16_t* a, const char16_t* b) {
    if (!a) a = u"";
    if (!b) b = u"";
    while (*a && LowerUnit(*a) == LowerUnit(*b)) ++a, ++b;
    return static_cast<int>(LowerUnit(*a)) - static_cast<int>(LowerUnit(*b));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c += 32;
    return out;
}

char* WideToAnsi(const char16_t* wide, char* buffer, int length) {
    if (length != -1 && length <= 0) return buffer;
    std::string converted = Utf16ToUtf8(wide ? std::u16string_view(wide) : std::u16string_view());
    if (length == -1) {
        delete[] buffer;
        buffer = new char[converted.size() + 1];
        std::memcpy(buffer, converted.data(), converted.size());
        buffer[converted.size()] = 0;
        return buffer;
    }
    // Cut at a character boundary so the result stays valid UTF-8.
    size_t n = converted.size();
    if (n > static_cast<size_t>(length) - 1) {
        // With length 3 and the bytes 61 E2 82 AC, n starts at 2, on a continuation byte, and
        // steps back to 1, leaving just 61.
        n = static_cast<size_t>(length) - 1;
        while (n > 0 && (static_cast<unsigned char>(converted[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(buffer, converted.data(), n);
    buffer[n] = 0;
    return buffer;
}

char16_t* AnsiToWide(const char* text, char16_t* buffer, int length) {
    std::u16string converted = Utf8ToUtf16(text ? std::string_view(text) : std::string_view());
    if (length == -1) {
        delete[] buffer;
        // The size counts UTF-8 bytes, so the converted text fits with its terminator: a two-byte
        // character gets 4 units and uses 2.
        size_t units = (text ? std::strlen(text) : 0) + 2;
        buffer = new char16_t[units];
        size_t n = converted.size() < units - 1 ? converted.size() : units - 1;
        std::memcpy(buffer, converted.data(), n * sizeof(char16_t));
        buffer[n] = 0;
        return buffer;
    }
    if (length > 0 && buffer) {
        WStrCopy(buffer, static_cast<size_t>(length), converted.c_str());
    }
    return buffer;
}
