#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Our reader of Windows INI files. A line "[name]" opens a section, a line "key=value" gives a
// value; lines starting with ';' are comments. Section and key names compare without regard to
// ASCII case; the first section of a name and its first key of a name win. Blanks around names
// and values are dropped, the value otherwise stands as written.
class CIniFile {
public:
    // The bytes of a file: UTF-16 LE or BE with a byte-order mark, UTF-16 LE without one,
    // or UTF-8 (with or without a mark).
    void Parse(const uint8_t* data, size_t size);
    void ParseText(std::u16string_view text);

    // Null when the section or key is missing.
    const std::u16string* Find(std::u16string_view section, std::u16string_view key) const;

private:
    struct Entry {
        std::u16string key, value;
    };
    struct Section {
        std::u16string name;
        std::vector<Entry> entries;
    };
    std::vector<Section> sections_;
};

// The file's bytes as UTF-16 text (see CIniFile::Parse), without a byte-order mark.
std::u16string IniDecodeText(const uint8_t* data, size_t size);

// The profile-string read: copies the value of key in section of the file at gamePath, or
// def (null reads as empty) when the file, section or key is missing, into out, at most
// capacity - 1 units and a terminator. Returns the units copied. The parsed file is kept
// until the file on disk changes.
size_t IniReadString(std::string_view gamePath, const char16_t* section, const char16_t* key,
                     const char16_t* def, char16_t* out, size_t capacity);
