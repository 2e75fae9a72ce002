#pragma once
// Shared test fixtures: a fresh working folder per test, and a clock the test sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A new empty folder under the system's temporary folder, and its removal.
std::string MakeTestDir(const char* prefix);
void RemoveTestDir(const std::string& dir);

// A folder that `write` filled once for every test process of this test binary: the first
// process to ask writes it, the others wait for it and share it. Empty when writing failed.
std::string GeneratedOnce(const char* name, bool (*write)(const std::string& dir));

// Links every file of the generated data tree into the working folder, which keeps the game's
// config and profiles apart from the shared tree; without the intro clip the shell goes straight
// to the menus. False when the tree could not be written.
bool LinkGeneratedDataTree();

// A new empty folder as the working folder for the life of the object; removed afterwards.
class ScopedWorkingDir {
public:
    ScopedWorkingDir();
    ~ScopedWorkingDir();
    ScopedWorkingDir(const ScopedWorkingDir&) = delete;
    ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

    std::string dir;
    bool ok = false;

private:
    std::string previous;
};

// Runs the test inside a new empty folder (the game reads and writes its working folder).
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string dir;

private:
    std::unique_ptr<ScopedWorkingDir> cwd;
};

// FNV-1a over the bytes a test feeds it, as a fingerprint of a run to compare with another.
struct Digest {
    uint64_t value = 1469598103934665603ull;
    void Mix(const void* data, size_t n);
    template <class T>
    void Add(const T& v) {
        Mix(&v, sizeof v);
    }
};

// A millisecond clock that only moves when the test moves it.
struct FakeClock {
    static uint32_t now;
    static uint32_t Read() { return now; }
    static void Install(uint32_t start);
    static void Remove();
};

// Permissions do not stop root: while this object lives, a root test runs as an ordinary
// user, who owns what HandToOrdinaryUser is given.
class AsOrdinaryUser {
public:
    AsOrdinaryUser();
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;
    bool ok = true;

private:
    bool switched = false;
};
void HandToOrdinaryUser(const std::string& path);

bool WriteBytes(const std::string& path, const void* data, size_t size);
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteText(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadBytes(const std::string& path);
// UTF-16 LE, with a byte-order mark as Windows tools save it.
std::vector<uint8_t> Utf16Le(std::u16string_view text, bool bom = true);
