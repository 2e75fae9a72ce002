/*
 * Turns the game's paths into paths on disk and does file work with them: opening, searching,
 * creating folders, whole-file reads and writes, and line-end conversion. ResolvePath matches a
 * path against the directories one component at a time, and opening, reading, writing and folder
 * creation go through it. A search resolves only the folder part and matches the last component
 * itself. Results are not cached, so a later call sees the disk as it is then.
 */
#include "platform/fs/Path.h"

#include "platform/text/Text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Runs of separators and those at either end give no empty parts: "a\\b//c/" becomes a, b, c. A
// leading slash is lost too, so callers test for it themselves.
std::vector<std::string> SplitComponents(std::string_view path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

bool PathExists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// The entry of dir whose name equals name without regard to case, preferring an exact match.
bool FindNoCase(const std::string& dir, const std::string& name, std::string& found) {
    // Trying the exact spelling first saves a directory scan, and it makes that entry win over one
    // that differs only in case. An empty dir stands for the working directory.
    std::string probe = dir.empty() ? name : dir + "/" + name;
    if (PathExists(probe)) {
        found = name;
        return true;
    }
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool ok = false;
    while (dirent* e = ::readdir(d)) {
        if (EqualsNoCase(e->d_name, name)) {
            found = e->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(d);
    return ok;
}

bool HasWildcard(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

// The root gets its own case so that its children become "/name" and not "//name".
std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir == "/") return "/" + name;
    return dir + "/" + name;
}

}  // namespace

std::string ResolvePath(std::string_view gamePath) {
    // Only a forward slash makes a path absolute. A leading backslash is dropped by the split, so
    // "\\data" resolves under the working directory.
    bool absolute = !gamePath.empty() && gamePath[0] == '/';
    std::vector<std::string> parts = SplitComponents(gamePath);
    std::string result = absolute ? "/" : "";
    bool resolving = true;
    for (const std::string& part : parts) {
        if (part == ".") continue;
        std::string name = part;
        if (part == "..") {
            // Passed on as it is for the system to follow, since a parent step has no spelling to
            // look up.
            name = "..";
        } else if (resolving) {
            std::string found;
            if (FindNoCase(result == "/" ? "/" : result, part, found)) {
                name = found;
            } else {
                // Nothing can exist below a missing component, so the rest keeps its given
                // spelling without further scans. With only "data" on disk, "Data\\New\\A.txt"
                // becomes "data/New/A.txt".
                resolving = false;
            }
        }
        result = JoinPath(result, name);
    }
    return result.empty() ? std::string(".") : result;
}

FILE* FsOpen(std::string_view gamePath, const char* mode) {
    // Without this check an empty path would resolve to "." and the open would aim at the working
    // directory.
    if (gamePath.empty()) return nullptr;
    return std::fopen(ResolvePath(gamePath).c_str(), mode);
}

// Walks both strings once and remembers only the latest star. On a mismatch that star takes one
// more character and matching resumes after it: for "a*c" and "abcc" it takes "b", then "bc", and
// the last c matches. When the pattern is left with ".*", the retry drops it, so "readme.*"
// matches "readme".
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    if (p == pattern.size()) return true;
    // A trailing ".*" also matches names without a dot, as a directory search does.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return WildcardMatch(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

std::vector<FindEntry> FsFind(std::string_view gamePattern) {
    std::vector<FindEntry> entries;
    std::vector<std::string> parts = SplitComponents(gamePattern);
    if (parts.empty()) return entries;
    std::string last = parts.back();
    parts.pop_back();
    std::string dirGame;
    // The split has removed the leading slash, so it is put back here to keep the search absolute.
    if (!gamePattern.empty() && gamePattern[0] == '/') dirGame = "/";
    for (const std::string& p : parts)
        dirGame += (dirGame.empty() || dirGame == "/" ? "" : "/") + p;
    std::string dir = dirGame.empty() ? "" : ResolvePath(dirGame);

    auto addEntry = [&](const std::string& name) {
        struct stat st;
        std::string full = JoinPath(dir, name);
        // An entry that cannot be examined, such as a link to nothing, is left out of the results.
        if (::stat(full.c_str(), &st) != 0) return;
        FindEntry e;
        e.name = name;
        e.isDirectory = S_ISDIR(st.st_mode);
        e.size = static_cast<uint64_t>(st.st_size);
        entries.push_back(e);
    };

    if (!HasWildcard(last)) {
        std::string found;
        // Without a wildcard there is at most one result, and it carries the spelling found on
        // disk.
        if (last != "." && last != ".." && FindNoCase(dir, last, found)) addEntry(found);
        return entries;
    }
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return entries;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (WildcardMatch(last, name)) addEntry(name);
    }
    ::closedir(d);
    // The directory's own order is arbitrary; the game's searches list names in order.
    std::sort(entries.begin(), entries.end(), [](const FindEntry& a, const FindEntry& b) {
        // Names equal but for case fall back to a plain comparison, which puts "A" before "a" and
        // keeps the order the same from run to run.
        std::string la = ToLowerAscii(a.name), lb = ToLowerAscii(b.name);
        return la != lb ? la < lb : a.name < b.name;
    });
    return entries;
}

bool FileExists(const char* path) {
    if (!path || !*path) return false;
    // Folders count as well, and a path with wildcards is true when at least one entry matches.
    return !FsFind(path).empty();
}

bool FsCreateDirectories(std::string_view gamePath) {
    // Resolving first reuses existing folders that differ only in case, so no second spelling is
    // created beside them.
    std::string resolved = ResolvePath(gamePath);
    std::string current;
    if (!resolved.empty() && resolved[0] == '/') current = "/";
    for (const std::string& part : SplitComponents(resolved)) {
        current = JoinPath(current, part);
        // Each parent is made before its child: a, then a/b, then a/b/c. Levels already there
        // report EEXIST and are passed over.
        if (::mkdir(current.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool FsReadFile(std::string_view gamePath, std::vector<uint8_t>& out) {
    // Cleared before the open, so a missing file leaves it empty. After a read error it holds the
    // bytes read up to then.
    out.clear();
    FILE* f = FsOpen(gamePath, "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    // fread returns 0 both at the end and on an error; only the stream's error flag tells them
    // apart, and it must be read before fclose.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

namespace {

// write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on from
// where it stopped. Success also requires fsync to succeed.
bool WriteAll(int fd, const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t left = size;
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    return ::fsync(fd) == 0;
}

// "a/b" gives "a", "/a" gives "/", and a bare name gives ".".
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename is an entry in the folder, so the folder needs its own fsync to make it last. Failure
// is ignored because the new file is already in place.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool WriteInPlace(const std::string& target, const void* data, size_t size) {
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, data, size);
    // close comes first in the test so that it runs even after a failed write.
    return ::close(fd) == 0 && ok;
}

}  // namespace

bool FsWriteFileAtomic(std::string_view gamePath, const void* data, size_t size) {
    std::string target = ResolvePath(gamePath);
    struct stat existing;
    bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        // A file that cannot be opened for writing is left alone, not replaced.
        int probe = ::open(target.c_str(), O_WRONLY);
        if (probe < 0) return false;
        ::close(probe);
    }
    std::string temp = target + ".tmp";
    // Only the permission bits are carried over from the old file.
    mode_t mode = exists ? (existing.st_mode & 07777) : 0644;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0) {
        // A folder that takes no new file may still let its files be written.
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return WriteInPlace(target, data, size);
        return false;
    }
    // The mode given to open is reduced by the umask and has no effect on a leftover temporary
    // file, so the old bits are set explicitly.
    if (exists) ::fchmod(fd, mode);
    bool ok = WriteAll(fd, data, size);
    // close can report a late write error, so it is checked before the rename makes the new data
    // visible.
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(FolderOf(target));
    return true;
}

std::vector<uint8_t> TextModeEncode(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> out;
    out.reserve(size + 16);
    for (size_t i = 0; i < size; ++i) {
        // A 0x0D already in front is data and stays: 0D 0A is written as 0D 0D 0A, and decoding
        // drops just one 0D to restore it.
        if (p[i] == 0x0A) out.push_back(0x0D);
        out.push_back(p[i]);
    }
    return out;
}

std::vector<uint8_t> TextModeDecode(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        // Only a 0x0D directly before 0x0A is dropped; a lone one, or one as the last byte, is
        // kept.
        if (data[i] == 0x0D && i + 1 < size && data[i + 1] == 0x0A) continue;
        out.push_back(data[i]);
    }
    return out;
}
