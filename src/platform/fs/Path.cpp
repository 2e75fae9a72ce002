/*
 * Finds, reads and writes files named by game paths on a disk that may be case-sensitive.
 * ResolvePath matches each component against its folder, and the searches, reads, writes and
 * folder creation build on it. Reads go through OpenRegular, which applies the folder rule and the
 * FileKind's size limit; FsOpen wraps the descriptor it returns in a FILE, and FsReadFile drains
 * it into a vector. Writes go to a temporary file that is renamed over the target, with a write in
 * place as the fallback.
 */
#include "platform/fs/Path.h"

#include "platform/text/Text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// Runs of separators and those at either end yield no empty parts, so "maps\\\\a.arn\\" gives
// "maps" and "a.arn". A leading slash is lost here too; callers that care look at the first
// character themselves.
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
    // The exact spelling is tried first, which saves reading the folder in the common case and
    // settles which entry wins when two differ only in case.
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

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir == "/") return "/" + name;
    return dir + "/" + name;
}

}  // namespace

// Builds the path from left to right, each part looked up in the folder resolved so far. With a
// folder "maps" holding "One.arn", "MAPS\\one.ARN" becomes "maps/One.arn". Only a leading slash
// makes the path absolute; a leading backslash is dropped.
std::string ResolvePath(std::string_view gamePath) {
    bool absolute = !gamePath.empty() && gamePath[0] == '/';
    std::vector<std::string> parts = SplitComponents(gamePath);
    std::string result = absolute ? "/" : "";
    bool resolving = true;
    for (const std::string& part : parts) {
        if (part == ".") continue;
        std::string name = part;
        if (part == "..") {
            name = "..";
        } else if (resolving) {
            std::string found;
            if (FindNoCase(result == "/" ? "/" : result, part, found)) {
                name = found;
            } else {
                // Nothing below a missing folder can be looked up, so the remaining parts are
                // joined as spelled. That lets a path for a file yet to be created resolve as
                // well.
                resolving = false;
            }
        }
        result = JoinPath(result, name);
    }
    // An empty path, or one made of "." parts, names the working directory.
    return result.empty() ? std::string(".") : result;
}

uint64_t FileKindLimit(FileKind kind) {
    constexpr uint64_t MiB = 1 << 20;
    switch (kind) {
        case FileKind::Settings:
            return 1 * MiB;
        case FileKind::Profile:
            return 16 * MiB;
        case FileKind::Text:
            return 4 * MiB;
        case FileKind::Arena:
            return 16 * MiB;
        case FileKind::Mesh:
            return 128 * MiB;
        case FileKind::Image:
            return 256 * MiB;  // a full-size mipmapped DDS
        case FileKind::Sound:
            return 64 * MiB;
        case FileKind::Music:
            return 256 * MiB;
        case FileKind::Effect:
            return 4 * MiB;
        case FileKind::Shader:
            return 4 * MiB;
        case FileKind::Clip:
            return 512 * MiB;
    }
    // Reached for a value outside the enum; a limit of 0 lets just an empty file through.
    return 0;
}

// A purely textual test: ".." is refused wherever it stands, even in "a\\..\\b", which would stay
// inside. Links are not looked at here.
bool InsideGameFolder(std::string_view gamePath) {
    if (gamePath.empty() || gamePath[0] == '/' || gamePath[0] == '\\') return false;
    for (const std::string& part : SplitComponents(gamePath))
        if (part == "..") return false;
    return true;
}

namespace {

// Opens what a game path names for reading when it is a regular file within the kind's limit.
// The first look opens nothing that is not a regular file (a pipe would block, a device may
// answer without end); the second checks what was opened.
int OpenRegular(std::string_view gamePath, FileKind kind, uint64_t& size) {
    if (gamePath.empty()) return -1;
    if (kind != FileKind::Music && !InsideGameFolder(gamePath)) return -1;
    const std::string path = ResolvePath(gamePath);
    const uint64_t limit = FileKindLimit(kind);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > limit)
        return -1;
    // The name may stand for something else by now than at the stat. O_NONBLOCK keeps the open
    // from hanging on a pipe, and the flag is taken off again once fstat has confirmed a regular
    // file.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > limit) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = uint64_t(st.st_size);
    return fd;
}

}  // namespace

FILE* FsOpen(std::string_view gamePath, FileKind kind) {
    uint64_t size = 0;
    int fd = OpenRegular(gamePath, kind, size);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "rb");
    // After a successful fdopen the FILE owns the descriptor and fclose closes it; after a failed
    // one it is still ours to close.
    if (!f) ::close(fd);
    return f;
}

// Matches greedily and remembers the last star. On a mismatch the star takes one more character
// and matching resumes just after it, so earlier stars need no revisiting. "a*c" on "abcc" first
// lets c meet the c at index 2, finds a character left over, then moves on to the last c.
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
    if (!gamePattern.empty() && gamePattern[0] == '/') dirGame = "/";
    for (const std::string& p : parts)
        dirGame += (dirGame.empty() || dirGame == "/" ? "" : "/") + p;
    std::string dir = dirGame.empty() ? "" : ResolvePath(dirGame);

    auto addEntry = [&](const std::string& name) {
        struct stat st;
        std::string full = JoinPath(dir, name);
        if (::stat(full.c_str(), &st) != 0) return;
        FindEntry e;
        e.name = name;
        e.isDirectory = S_ISDIR(st.st_mode);
        e.size = static_cast<uint64_t>(st.st_size);
        entries.push_back(e);
    };

    // Without a wildcard the result holds one entry at most, with the name as the disk spells it
    // rather than as the caller did.
    if (!HasWildcard(last)) {
        std::string found;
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
        std::string la = ToLowerAscii(a.name), lb = ToLowerAscii(b.name);
        // Names equal but for case fall back to an exact comparison, which keeps the order the
        // same from run to run.
        return la != lb ? la < lb : a.name < b.name;
    });
    return entries;
}

bool FileExists(const char* path) {
    if (!path || !*path) return false;
    return !FsFind(path).empty();
}

bool FsCreateDirectories(std::string_view gamePath) {
    std::string resolved = ResolvePath(gamePath);
    std::string current;
    if (!resolved.empty() && resolved[0] == '/') current = "/";
    for (const std::string& part : SplitComponents(resolved)) {
        current = JoinPath(current, part);
        // A folder that is already there is no failure, so the call can be repeated.
        if (::mkdir(current.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool FsReadFile(std::string_view gamePath, std::vector<uint8_t>& out, FileKind kind) {
    out.clear();
    uint64_t size = 0;
    int fd = OpenRegular(gamePath, kind, size);
    if (fd < 0) return false;
    // A file that grows while it is read stops at the limit and counts as too large.
    const uint64_t limit = FileKindLimit(kind);
    out.resize(size_t(size));
    size_t used = 0;
    bool ok = true;
    for (;;) {
        // The buffer starts at the size fstat gave and must grow before the end can be seen. For a
        // 100-byte file, the first read fills it, it grows to 65536, the next read returns 0, and
        // it is cut back to 100. Growth stops at limit + 1: that one extra byte proves the file
        // too large.
        if (used == out.size()) {
            if (used > limit) {
                ok = false;
                break;
            }
            out.resize(std::min<uint64_t>(limit + 1, std::max<uint64_t>(used * 2, 65536)));
        }
        ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        used += size_t(n);
    }
    ::close(fd);
    if (used > limit) ok = false;
    // A failed read leaves out empty, not partly filled.
    out.resize(ok ? used : 0);
    return ok;
}

namespace {

// A write may take fewer bytes than asked, so the rest is offered again until none is left. The
// fsync makes a late disk error show up here, before the caller renames the file.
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

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename is recorded in the folder, so the folder is synced as well as the file. Failure is
// ignored: the new contents are already in place.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Truncates the target before writing, so a failure here can lose the old contents. It serves only
// where no temporary file can be made.
bool WriteInPlace(const std::string& target, const void* data, size_t size) {
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, data, size);
    return ::close(fd) == 0 && ok;
}

}  // namespace

bool FsWriteFileAtomic(std::string_view gamePath, const void* data, size_t size) {
    // Past a file-size limit a write comes back short instead of killing the game.
    static const bool sizeSignalIgnored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    (void)sizeSignalIgnored;

    std::string target = ResolvePath(gamePath);
    struct stat existing;
    bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        // A file that cannot be opened for writing is left alone, not replaced.
        int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (probe < 0) return false;
        ::close(probe);
    }
    std::string temp = target + ".tmp";
    mode_t mode = exists ? (existing.st_mode & 07777) : 0644;
    // A stale temporary file is removed first; unlink takes away a link, never what it names.
    // A folder there is not ours to remove, and makes the creation below fail.
    struct stat stale;
    // If the stale file cannot be unlinked, the exclusive open fails with EEXIST, which hides the
    // cause. The unlink's own error is kept so that the choice of fallback below sees, say,
    // EACCES.
    int staleError = 0;
    if (::lstat(temp.c_str(), &stale) == 0 && !S_ISDIR(stale.st_mode) &&
        ::unlink(temp.c_str()) != 0)
        staleError = errno;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        // A folder that takes no new file may still let its files be written.
        const int e = staleError ? staleError : errno;
        if (e == EACCES || e == EPERM || e == EROFS) return WriteInPlace(target, data, size);
        return false;
    }
    // The mode given to open is cut down by the umask; this restores the old file's exact
    // permissions.
    if (exists) ::fchmod(fd, mode);
    bool ok = WriteAll(fd, data, size);
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(FolderOf(target));
    return true;
}

// A 0x0D already in the data is not merged with the one added: 0D 0A becomes 0D 0D 0A, which
// TextModeDecode turns back into 0D 0A.
std::vector<uint8_t> TextModeEncode(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> out;
    out.reserve(size + 16);
    for (size_t i = 0; i < size; ++i) {
        if (p[i] == 0x0A) out.push_back(0x0D);
        out.push_back(p[i]);
    }
    return out;
}

std::vector<uint8_t> TextModeDecode(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        // Drops a 0x0D only when a 0x0A follows; a lone one, or one in the last byte, is kept.
        if (data[i] == 0x0D && i + 1 < size && data[i + 1] == 0x0A) continue;
        out.push_back(data[i]);
    }
    return out;
}
