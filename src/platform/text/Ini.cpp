/*
 * Turns the bytes of an INI file into sections of key and value pairs and answers string lookups
 * from them. The bytes are first decoded to UTF-16, then split into lines, and lookups scan the
 * sections in file order. A profile read goes through a cache of one file, which is parsed again
 * only when its contents differ or another path is asked for. The cache is a single static object,
 * so a pointer into it holds only until the next load.
 */
#include "platform/text/Ini.h"

#include "platform/fs/Path.h"
#include "platform/text/Text.h"

#include <sys/stat.h>

#include <ctime>

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds only a-z, so accented letters must match exactly.
bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Joins byte pairs by shifting, so the host's own byte order does not matter. An odd last byte is
// dropped: five bytes give two units.
std::u16string DecodeUtf16(const uint8_t* p, size_t size, bool bigEndian) {
    std::u16string out;
    out.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2)
        out += bigEndian ? char16_t(p[i] << 8 | p[i + 1]) : char16_t(p[i] | p[i + 1] << 8);
    return out;
}

}  // namespace

std::u16string IniDecodeText(const uint8_t* data, size_t size) {
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        return DecodeUtf16(data + 2, size - 2, false);
    if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF)
        return DecodeUtf16(data + 2, size - 2, true);
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3));
    // Without a mark: an ASCII first character followed by a zero byte is UTF-16 LE.
    if (size >= 2 && data[0] != 0 && data[0] < 0x80 && data[1] == 0)
        return DecodeUtf16(data, size, false);
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
}

void CIniFile::Parse(const uint8_t* data, size_t size) {
    ParseText(IniDecodeText(data, size));
}

// Replaces whatever was parsed before. Entries ahead of the first section header have no section
// to go to and are skipped.
void CIniFile::ParseText(std::u16string_view text) {
    sections_.clear();
    Section* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of(u"\r\n", pos);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view line = Trim(text.substr(pos, end - pos));
        // Steps over CR, LF or the pair CR LF as one line end. Other combinations only produce an
        // empty line, which is skipped.
        pos = end;
        if (pos < text.size() && text[pos] == u'\r') ++pos;
        if (pos < text.size() && text[pos] == u'\n') ++pos;

        if (line.empty() || line.front() == u';') continue;
        if (line.front() == u'[') {
            size_t close = line.find(u']');
            if (close == std::u16string_view::npos) continue;
            sections_.push_back({std::u16string(Trim(line.substr(1, close - 1))), {}});
            // Adding a section may move the vector's elements, so the pointer is taken afresh
            // after each push.
            current = &sections_.back();
            continue;
        }
        // Only the first '=' splits the line: "a=b=c" gives key "a" and value "b=c".
        size_t eq = line.find(u'=');
        if (!current || eq == std::u16string_view::npos) continue;
        current->entries.push_back(
            {std::u16string(Trim(line.substr(0, eq))), std::u16string(Trim(line.substr(eq + 1)))});
    }
}

// The search ends at the first section whose name matches, even if a later one of the same name
// holds the key. The result points into this object and is invalid after the next parse.
const std::u16string* CIniFile::Find(std::u16string_view section, std::u16string_view key) const {
    for (const Section& s : sections_) {
        if (!EqualNoCase(s.name, section)) continue;
        for (const Entry& e : s.entries)
            if (EqualNoCase(e.key, key)) return &e.value;
        return nullptr;
    }
    return nullptr;
}

namespace {

// The last file read. Its stat identity is trusted once it was read after the file's stamp
// had settled (a later rewrite then gets a later stamp); until then each lookup compares the
// file by content, so a rewrite of the same size within one clock tick is still seen.
struct CachedIni {
    std::string path;
    bool present = false;
    bool trusted = false;
    struct stat st {};
    std::vector<uint8_t> bytes;
    CIniFile file;
};

bool SameIdentity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Stamps in whole seconds may be up to two seconds coarse; finer ones come from a clock that
// steps in a scheduler tick, well under 50 ms.
bool SettledBefore(const struct stat& st, const timespec& t) {
    // With a fractional stamp, a read 0.03 s after the write is not yet settled and one at 0.06 s
    // is. With a whole-second stamp, 1.5 s is still too early.
    const double age = double(t.tv_sec - st.st_mtim.tv_sec) +
                       double(t.tv_nsec - st.st_mtim.tv_nsec) * 1e-9;
    return age > (st.st_mtim.tv_nsec != 0 ? 0.05 : 2.0);
}

// Returns null when the path is not a regular file or cannot be read, and leaves the cached file
// as it was. Otherwise the result points at the static cache.
const CIniFile* LoadCached(std::string_view gamePath) {
    static CachedIni cache;
    std::string path = ResolvePath(gamePath);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    bool samePath = cache.present && cache.path == path;
    if (samePath && cache.trusted && SameIdentity(cache.st, st)) return &cache.file;
    // The time is taken before the read, so a write that lands during the read cannot make the
    // stamp look older than it was when reading began.
    timespec readAt{};
    ::clock_gettime(CLOCK_REALTIME, &readAt);
    std::vector<uint8_t> bytes;
    if (!FsReadFile(path, bytes, FileKind::Text)) return nullptr;
    // Equal bytes keep the parsed form. The stamp and trust below are still refreshed, so an
    // unchanged file becomes trusted at a later lookup and is then no longer read.
    if (!samePath || bytes != cache.bytes) {
        cache.file.Parse(bytes.data(), bytes.size());
        cache.bytes = std::move(bytes);
        cache.path = path;
        cache.present = true;
    }
    cache.st = st;
    cache.trusted = SettledBefore(st, readAt);
    return &cache.file;
}

}  // namespace

size_t IniReadString(std::string_view gamePath, const char16_t* section, const char16_t* key,
                     const char16_t* def, char16_t* out, size_t capacity) {
    if (!out || capacity == 0) return 0;
    const std::u16string* value = nullptr;
    // A null section or key goes straight to the default without touching the disk.
    if (section && key)
        if (const CIniFile* file = LoadCached(gamePath)) value = file->Find(section, key);
    const char16_t* src = value ? value->c_str() : (def ? def : u"");
    // The value is cut to fit, and the length is measured after the cut: "hello" with capacity 4
    // leaves "hel" and returns 3.
    WStrCopy(out, capacity, src);
    return WStrLen(out);
}
