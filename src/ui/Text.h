#pragma once
#include <cstdint>

// The screens' texts by key from the language file. Every lookup writes its result into the
// one shared buffer, so a caller that keeps a text copies it before the next lookup.

constexpr int kMenuTextBufferSize = 256;
extern char16_t g_MenuTextBuffer[kMenuTextBufferSize];

enum Language : int32_t {
    LanguagePL = 0,  // also any unknown code
    LanguageEN = 1,
    LanguageSK = 2,
    LanguageHU = 3,
    LanguageCZ = 4,
};

// Section MENU; a missing text gives fallback, or the key itself when fallback is null.
// The pair backslash, 'n' becomes CR LF.
const char16_t* GetMenuText(const char16_t* key, const char16_t* fallback);
// Section KEY: the name of a key or joystick input behind one leading blank.
const char16_t* GetKeyText(const char16_t* key, const char16_t* fallback);
// Section LANGUAGE, key LANGUAGE.
int32_t GetLanguage();
