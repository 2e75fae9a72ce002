/*
 * Helpers the tests build on: a settable clock, throwaway folders, a data tree shared between
 * processes, user switching and small file reads and writes. TempDirTest holds a ScopedWorkingDir,
 * which gets its folder from MakeTestDir and gives it back through RemoveTestDir.
 * LinkGeneratedDataTree puts links in the current folder, so a test enters its own folder first.
 */
#include "TestSupport.h"

#include "makedata/MakeData.h"
#include "platform/sys/Sys.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

uint32_t FakeClock::now = 0;

void FakeClock::Install(uint32_t start) {
    now = start;
    SysSetClock(&FakeClock::Read);
}

void FakeClock::Remove() {
    SysSetClock(nullptr);
}

std::string MakeTestDir(const char* prefix) {
    std::string pattern =
        std::filesystem::temp_directory_path().string() + "/" + prefix + "-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer ending in a zero.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    const char* made = mkdtemp(buf.data());
    return made ? made : "";
}

void RemoveTestDir(const std::string& dir) {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

std::string GeneratedOnce(const char* name, bool (*write)(const std::string& dir)) {
    // Keyed by the binary's build time, so a rebuilt binary writes afresh.
    struct stat self {};
    if (stat("/proc/self/exe", &self) != 0) return "";
    const std::string dir = std::filesystem::temp_directory_path().string() + "/kestrune-gen-" +
                            name + "-" + std::to_string(self.st_mtim.tv_sec) + "-" +
                            std::to_string(self.st_mtim.tv_nsec);
    const std::string done = dir + "/.done";
    // The lock lies beside the folder, not in it, because the holder may delete the whole folder
    // below.
    const std::string lockPath = dir + ".lock";
    int lock = open(lockPath.c_str(), O_CREAT | O_RDWR, 0644);
    if (lock < 0) return "";
    flock(lock, LOCK_EX);
    std::error_code ec;
    bool ok = std::filesystem::exists(done, ec);
    if (!ok) {
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir, ec);
        // The marker is written last: a folder left half filled has none, and the next process
        // clears it and starts again.
        ok = !ec && write(dir) && WriteText(done, "");
    }
    flock(lock, LOCK_UN);
    close(lock);
    return ok ? dir : "";
}

void Digest::Mix(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // The product wraps modulo 2^64, which is defined for unsigned values.
    for (size_t i = 0; i < n; ++i) value = (value ^ p[i]) * 1099511628211ull;
}

bool LinkGeneratedDataTree() {
    const std::string tree = GeneratedOnce("data_tree", WriteDataTree);
    if (tree.empty()) return false;
    for (const auto& e : std::filesystem::directory_iterator(tree)) {
        const std::string name = e.path().filename().string();
        // Names starting with a dot include the .done marker, which is not game data.
        if (name == "lg.iva" || name.starts_with(".")) continue;
        std::filesystem::create_symlink(e.path(), name);
    }
    return true;
}

ScopedWorkingDir::ScopedWorkingDir() {
    dir = MakeTestDir("kestrune");
    std::error_code ec;
    previous = std::filesystem::current_path(ec).string();
    ok = !dir.empty() && !ec;
    if (ok) std::filesystem::current_path(dir, ec);
    ok = ok && !ec;
}

ScopedWorkingDir::~ScopedWorkingDir() {
    std::error_code ec;
    // Leave the folder before deleting it, so the process is not left in a removed one.
    if (!previous.empty()) std::filesystem::current_path(previous, ec);
    RemoveTestDir(dir);
}

void TempDirTest::SetUp() {
    cwd = std::make_unique<ScopedWorkingDir>();
    ASSERT_TRUE(cwd->ok);
    dir = cwd->dir;
}

void TempDirTest::TearDown() {
    cwd.reset();
}

namespace {
constexpr uid_t kOrdinaryId = 65534;
}

AsOrdinaryUser::AsOrdinaryUser() {
    if (geteuid() != 0) return;
    // The group changes first: once the user id is no longer root, setegid would be refused.
    ok = setegid(kOrdinaryId) == 0 && seteuid(kOrdinaryId) == 0;
    switched = true;
}

AsOrdinaryUser::~AsOrdinaryUser() {
    if (!switched) return;
    // The user id comes back first, since that restores the right to set the group. Carrying on
    // with the wrong ids would mislead the tests that follow, hence the abort.
    if (seteuid(0) != 0 || setegid(0) != 0) std::abort();
}

void HandToOrdinaryUser(const std::string& path) {
    if (geteuid() == 0 && chown(path.c_str(), kOrdinaryId, kOrdinaryId) != 0)
        std::perror(path.c_str());
}

bool WriteBytes(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // fclose flushes the buffer, so a full disk may show only here; it runs even after a failed
    // write.
    return std::fclose(f) == 0 && ok;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteBytes(path, bytes.data(), bytes.size());
}

bool WriteText(const std::string& path, const std::string& text) {
    return WriteBytes(path, text.data(), text.size());
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> Utf16Le(std::u16string_view text, bool bom) {
    std::vector<uint8_t> out;
    if (bom) out = {0xFF, 0xFE};
    for (char16_t c : text) {
        // Low byte first: 0x0141 becomes 41 01.
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}
