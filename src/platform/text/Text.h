#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The game's wide text is UTF-16 in char16_t units; its 8-bit text is UTF-8.

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

size_t WStrLen(const char16_t* text);
// Copies at most capacity - 1 units and always terminates (capacity > 0).
void WStrCopy(char16_t* dest, size_t capacity, const char16_t* src);
int WStrCmp(const char16_t* a, const char16_t* b);
// ASCII letters compared without regard to case.
int WStrICmp(const char16_t* a, const char16_t* b);

// 8-bit names compared without regard to ASCII letter case.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view text);

// Wide text to 8-bit text. length > 0: into buffer (length bytes), returns buffer.
// length -1: frees buffer (delete[]), returns a new buffer the caller frees with delete[].
// Any other length returns buffer unchanged.
char* WideToAnsi(const char16_t* wide, char* buffer, int length);
// 8-bit text to wide text. length -1: frees buffer (delete[]) and returns a new buffer of
// strlen(text) + 2 units, which the caller frees with delete[]. length > 0: into buffer.
char16_t* AnsiToWide(const char* text, char16_t* buffer, int length);
