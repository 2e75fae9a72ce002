/*
 * Gives a test a private folder by changing the working directory of the whole process, then
 * changes back and deletes the folder. The helpers in wd open the names they get as they are, so a
 * relative name lands in that folder while the test runs. Tests sharing a process must therefore
 * run one after another.
 */
#pragma once
// Runs a test inside a fresh empty folder: the game reads and writes its working folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

class WorkDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        previous_ = cwd;
        const char* base = std::getenv("KESTRUNE_TEST_TMP");
        // An empty variable counts as unset.
        std::string root = base && *base ? base : "/tmp";
        std::string cmd = "mkdir -p '" + root + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::string pattern = root + "/wd.XXXXXX";
        // mkdtemp writes the final name over the six X's, so it needs a writable, zero-terminated
        // buffer.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        ASSERT_NE(::mkdtemp(buf.data()), nullptr);
        dir_ = buf.data();
        ASSERT_EQ(::chdir(dir_.c_str()), 0);
    }
    // Also runs after a failed SetUp, hence the checks for empty paths. The folder is left before
    // it is deleted.
    void TearDown() override {
        if (!previous_.empty()) (void)::chdir(previous_.c_str());
        if (!dir_.empty()) (void)std::system(("rm -rf '" + dir_ + "'").c_str());
    }

private:
    std::string previous_, dir_;
};

namespace wd {

inline void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) {
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    std::fclose(f);
}
// A file that cannot be opened reads as empty, just like an empty one.
inline std::vector<uint8_t> ReadFile(const std::string& name) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return out;
    // An int, so that the byte 0xFF stays distinct from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return out;
}
// UTF-16 LE with a byte-order mark, as Windows tools save it.
inline std::vector<uint8_t> Utf16Le(std::u16string_view text, bool bom = true) {
    std::vector<uint8_t> out;
    if (bom) out = {0xFF, 0xFE};
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

}  // namespace wd
