/*
 * Reads the menu texts, key names and language code from one INI file. The three lookups,
 * GetLanguage included, overwrite g_MenuTextBuffer, so each one changes the text an earlier
 * pointer shows.
 */
#include "ui/Text.h"

#include "platform/text/Ini.h"
#include "profile/Profile.h"

#include <string_view>

char16_t g_MenuTextBuffer[kMenuTextBufferSize];

namespace {

constexpr const char* kLanguageFile = ".\\lang.ini";
// One less than the buffer, so that GetKeyText can read behind its leading blank: 1 + 255 = 256.
constexpr size_t kReadCapacity = 255;

}  // namespace

const char16_t* GetMenuText(const char16_t* key, const char16_t* fallback) {
    IniReadString(kLanguageFile, u"MENU", key, fallback ? fallback : key, g_MenuTextBuffer,
                  kReadCapacity);
    // Two units replace two, so the text is changed in place and keeps its length; the extra ++p
    // steps over the new line feed.
    for (char16_t* p = g_MenuTextBuffer; *p; ++p) {
        if (p[0] == u'\\' && p[1] == u'n') {
            p[0] = u'\r';
            p[1] = u'\n';
            ++p;
        }
    }
    return g_MenuTextBuffer;
}

const char16_t* GetKeyText(const char16_t* key, const char16_t* fallback) {
    g_MenuTextBuffer[0] = u' ';
    IniReadString(kLanguageFile, u"KEY", key, fallback, g_MenuTextBuffer + 1, kReadCapacity);
    return g_MenuTextBuffer;
}

int32_t GetLanguage() {
    IniReadString(kLanguageFile, u"LANGUAGE", u"LANGUAGE", u"PL", g_MenuTextBuffer, kReadCapacity);
    struct Code {
        const char16_t* text;
        Language value;
    };
    static const Code kCodes[] = {{u"PL", LanguagePL},
                                  {u"EN", LanguageEN},
                                  {u"CZ", LanguageCZ},
                                  {u"SK", LanguageSK},
                                  {u"HU", LanguageHU}};
    for (const Code& c : kCodes)
        if (std::u16string_view(g_MenuTextBuffer) == c.text) return c.value;
    return LanguagePL;
}

namespace {

// Hands over a function instead of a text, because a pointer into the shared buffer would not
// outlast the next lookup.
const bool kDefaultProfileNameSet =
    (SetDefaultProfileName([] { return GetMenuText(u"MP_DEFNAME", nullptr); }), true);

}  // namespace
