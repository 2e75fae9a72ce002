/*
 * Runs the file layer against real files in a temporary directory that is also the current one, so
 * the tests name files by relative paths. Paths in the game's style, with backslashes and free
 * case, go through resolving, searching, opening by kind and atomic saving, and the results are
 * compared with what is then on disk. Rows of a table share that directory, so the tests that
 * change it rebuild their files for each round. Text-mode conversion and AngleOfVector are checked
 * on values alone.
 */
#include "platform/fs/Path.h"

#include "Common.h"
#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

class PathTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        std::filesystem::create_directories("Meshes/Fighters/Shadow");
        std::filesystem::create_directories("sounds/mymusic");
        WriteBytes("Meshes/Fighters/Shadow/Shadow.x", {1, 2, 3});
        WriteBytes("sounds/mymusic/a.ogg", {1});
        WriteBytes("sounds/mymusic/B.OGG", {1});
        WriteBytes("sounds/mymusic/notes.txt", {1});
    }
};

}  // namespace

TEST_F(PathTest, GamePathsResolveWithoutRegardToCase) {
    // Each component is looked up without regard to case. In meshes\Weapon\Bat.x the first one is
    // found as Meshes, Weapon is not on disk, and so Weapon/Bat.x is passed through with just the
    // separators changed.
    struct Case {
        const char* game;
        const char* disk;
    } cases[] = {
        {"Meshes\\Fighters\\Shadow\\Shadow.x", "Meshes/Fighters/Shadow/Shadow.x"},
        {"meshes\\fighters\\shadow\\SHADOW.X", "Meshes/Fighters/Shadow/Shadow.x"},
        {".\\MESHES/Fighters\\shadow\\shadow.x", "Meshes/Fighters/Shadow/Shadow.x"},
        // A missing component keeps the game's spelling from there on.
        {"meshes\\Weapon\\Bat.x", "Meshes/Weapon/Bat.x"},
        {"Textures\\menu\\back.jpg", "Textures/menu/back.jpg"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.game), c.disk) << c.game;

    FILE* f = FsOpen("MESHES\\FIGHTERS\\SHADOW\\shadow.x", FileKind::Mesh);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(FsOpen("meshes\\nothing\\shadow.x", FileKind::Mesh), nullptr);
}

TEST_F(PathTest, FileExistsWithWildcards) {
    struct Case {
        const char* path;
        bool exists;
    } cases[] = {
        {"", false},
        {"sounds\\MyMusic\\A.ogg", true},
        {"sounds\\mymusic\\*.ogg", true},
        {"sounds\\mymusic\\?.ogg", true},
        {"sounds\\mymusic\\*.wav", false},
        {"sounds\\mymusic", true},
        {"sounds\\nowhere\\*.ogg", false},
        {"meshes\\fighters\\shadow\\shadow.x", true},
        {"meshes\\fighters\\shadow\\shadow.xx", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
    EXPECT_FALSE(FileExists(nullptr));
}

TEST_F(PathTest, DirectorySearchMatchesPattern) {
    std::vector<FindEntry> found = FsFind("SOUNDS\\mymusic\\*.ogg");
    std::vector<std::string> names;
    for (const FindEntry& e : found) names.push_back(e.name);
    // The order ignores case as well. Sorting by bytes would put B.OGG first, since B is 0x42 and
    // a is 0x61.
    EXPECT_EQ(names, (std::vector<std::string>{"a.ogg", "B.OGG"}));
    EXPECT_EQ(FsFind("sounds\\mymusic\\*.*").size(), 3u);
    // As on DOS and Windows, *.* also matches a name without a dot.
    EXPECT_TRUE(WildcardMatch("*.*", "README"));
    EXPECT_FALSE(WildcardMatch("*.ogg", "track.ogg.bak"));
}

TEST(TextMode, LineFeedsTranslate) {
    // Encoding puts 0x0D before each 0x0A and leaves the rest alone, so the six bytes become
    // eight. Decoding folds only a 0x0D directly followed by 0x0A; the lone 0x0D bytes and the
    // 0x1A come back unchanged, so 0x1A does not end the text.
    const std::vector<uint8_t> raw = {0x0A, 0x0D, 0x1A, 0x0D, 0x0A, 0x0D};
    std::vector<uint8_t> encoded = TextModeEncode(raw.data(), raw.size());
    EXPECT_EQ(encoded, (std::vector<uint8_t>{0x0D, 0x0A, 0x0D, 0x1A, 0x0D, 0x0D, 0x0A, 0x0D}));
    EXPECT_EQ(TextModeDecode(encoded.data(), encoded.size()), raw);
}

TEST(AngleOfVector, Quadrants) {
    const float pi = 3.14159274f;
    // The angles run from -pi/2 up to 3pi/2 and not from 0 to 2pi: (1, -1) gives -pi/4, while (-1,
    // -1) gives 5pi/4. With x at 0 the result is pi/2 for positive y and otherwise 3pi/2, the zero
    // vector included.
    struct Case {
        float x, y, angle;
    } cases[] = {
        {1, 1, pi / 4},      {-1, 1, 3 * pi / 4}, {-1, -1, 5 * pi / 4}, {0, 1, pi / 2},
        {0, -1, 3 * pi / 2}, {0, 0, 3 * pi / 2},  {1, -1, -pi / 4},     {2, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AngleOfVector(c.x, c.y), c.angle, 1e-6) << c.x << "," << c.y;
}

TEST_F(PathTest, SavesHonourFileAndFolderPermissions) {
    // An existing file's own mode decides whether it may be replaced. In a writable folder a
    // rename could swap out a read-only file, yet that save must fail; in a read-only folder no
    // temporary file can be created, yet a writable file must still take the new text.
    struct Case {
        const char* name;
        bool fileExists;
        mode_t fileMode;
        mode_t folderMode;
        bool saved;
        const char* content;  // what the file holds afterwards; null when absent
    } cases[] = {
        {"writable file", true, 0644, 0755, true, "new"},
        {"read-only file", true, 0444, 0755, false, "old"},
        {"writable file, read-only folder", true, 0644, 0555, true, "new"},
        {"read-only file, read-only folder", true, 0444, 0555, false, "old"},
        {"no file, writable folder", false, 0, 0755, true, "new"},
        {"no file, read-only folder", false, 0, 0555, false, nullptr},
    };
    std::filesystem::permissions(dir, std::filesystem::perms(0755));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("save");
        std::filesystem::create_directory("save");
        HandToOrdinaryUser("save");
        if (c.fileExists) {
            ASSERT_TRUE(WriteText("save/config.cfg", "old"));
            HandToOrdinaryUser("save/config.cfg");
            ::chmod("save/config.cfg", c.fileMode);
        }
        ::chmod("save", c.folderMode);
        bool saved;
        {
            // Root is not held back by permission bits, so the save runs as an ordinary user to
            // whom the folder and file were handed. The block limits this to the one call.
            AsOrdinaryUser user;
            ASSERT_TRUE(user.ok);
            saved = FsWriteFileAtomic("SAVE\\config.cfg", "new", 3);
        }
        ::chmod("save", 0755);
        EXPECT_EQ(saved, c.saved);
        if (c.content) {
            std::vector<uint8_t> bytes = ReadBytes("save/config.cfg");
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.content);
            // The mode the file had is the mode it keeps.
            if (c.fileExists) {
                EXPECT_EQ(std::filesystem::status("save/config.cfg").permissions(),
                          std::filesystem::perms(c.fileMode));
            }
        } else {
            EXPECT_FALSE(std::filesystem::exists("save/config.cfg"));
        }
        EXPECT_FALSE(std::filesystem::exists("save/config.cfg.tmp"));
    }
}

TEST_F(PathTest, OnlyRegularFilesWithinTheirKindsLimitAreRead) {
    // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends, so a
    // reader that did not check the file type would hang or run on.
    ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    std::filesystem::create_symlink("/dev/zero", "device");
    std::filesystem::create_directory("folder");
    WriteBytes("small", {1, 2, 3});
    std::filesystem::create_symlink("small", "link");
    const FileKind kinds[] = {FileKind::Settings, FileKind::Profile, FileKind::Text,
                              FileKind::Arena,    FileKind::Mesh,    FileKind::Image,
                              FileKind::Sound,    FileKind::Music,   FileKind::Effect,
                              FileKind::Shader,   FileKind::Clip};
    for (FileKind kind : kinds) {
        const uint64_t limit = FileKindLimit(kind);
        SCOPED_TRACE(limit);
        // Sparse files: as large as they say without taking the room.
        ASSERT_TRUE(WriteBytes("huge", {}) && WriteBytes("full", {}));
        // The limit is inclusive: a file of exactly that many bytes opens and one byte more is
        // refused.
        std::filesystem::resize_file("huge", limit + 1);
        std::filesystem::resize_file("full", limit);
        struct Case {
            const char* name;
            bool read;
        } cases[] = {
            {"small", true}, {"link", true},    {"full", true},    {"huge", false},
            {"pipe", false}, {"device", false}, {"folder", false}, {"missing", false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            FILE* f = FsOpen(c.name, kind);
            EXPECT_EQ(f != nullptr, c.read);
            if (f) std::fclose(f);
            // Reading a file as large as the limit would take its whole size in memory.
            if (std::string(c.name) == "full") continue;
            // The vector starts with one byte in it, so a size of 0 after a failed read shows that
            // old contents are cleared.
            std::vector<uint8_t> bytes{9};
            EXPECT_EQ(FsReadFile(c.name, bytes, kind), c.read);
            EXPECT_EQ(bytes.size(), c.read ? 3u : 0u);
        }
    }
}

TEST_F(PathTest, DataPathsStayInsideTheGameFolder) {
    WriteBytes("small", {1, 2, 3});
    const std::string here = std::filesystem::current_path().filename().string();
    // The two paths with .. in them both end at the same file inside the folder, yet they are
    // refused, as is the absolute one. A path is judged by its form and not by where it ends.
    struct Case {
        std::string path;
        bool inside;
        bool music;  // the player's own music folder may be anywhere
    } cases[] = {
        {"small", true, true},
        {".\\small", true, true},
        {"sounds\\mymusic\\a.ogg", true, true},
        {"..\\" + here + "\\small", false, true},
        {"sounds\\..\\small", false, true},
        {dir + "/small", false, true},
        {"\\small", false, true},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(InsideGameFolder(c.path), c.inside);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(FsReadFile(c.path, bytes, FileKind::Mesh), c.inside);
        EXPECT_EQ(FsReadFile(c.path, bytes, FileKind::Music), c.music);
    }
}

TEST_F(PathTest, SaveTakesNothingFoundAtItsTemporaryName) {
    struct Case {
        const char* name;
        void (*place)();  // what waits at profile.prf.tmp
        bool saved;
    } cases[] = {
        {"stale file", [] { WriteText("profile.prf.tmp", "stale"); }, true},
        {"link to a file",
         [] { std::filesystem::create_symlink("outside/victim", "profile.prf.tmp"); }, true},
        {"link to nothing",
         [] { std::filesystem::create_symlink("outside/nothing", "profile.prf.tmp"); }, true},
        {"folder", [] { std::filesystem::create_directory("profile.prf.tmp"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("outside");
        std::filesystem::remove_all("profile.prf.tmp");
        std::filesystem::create_directory("outside");
        ASSERT_TRUE(WriteText("outside/victim", "victim") && WriteText("profile.prf", "old"));
        c.place();
        EXPECT_EQ(FsWriteFileAtomic("profile.prf", "new", 3), c.saved);
        std::vector<uint8_t> bytes = ReadBytes("profile.prf");
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.saved ? "new" : "old");
        // If the link at the temporary name were written through and then renamed, the victim
        // would change and profile.prf would become a link.
        EXPECT_FALSE(std::filesystem::is_symlink("profile.prf"));
        bytes = ReadBytes("outside/victim");
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "victim");
        EXPECT_FALSE(std::filesystem::exists("outside/nothing"));
        EXPECT_EQ(std::filesystem::is_directory("profile.prf.tmp"), !c.saved);
        if (c.saved)
            EXPECT_FALSE(
                std::filesystem::exists(std::filesystem::symlink_status("profile.prf.tmp")));
    }
}

TEST_F(PathTest, SaveStoppedByAFileSizeLimitKeepsTheOldFile) {
    ASSERT_TRUE(WriteText("config.cfg", "old"));
    const std::string big(4096, 'n');
    // In a child: the limit and the signal stay there.
    auto save = [&] {
        // Writing past the limit raises SIGXFSZ, which by default kills the process. The child has
        // to end with code 0, so the save must survive the signal, notice the failed write and
        // return false; 2 would mean it claimed success.
        const rlimit limit = {1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool saved = FsWriteFileAtomic("config.cfg", big.data(), big.size());
        std::_Exit(saved ? 2 : 0);
    };
    EXPECT_EXIT(save(), ::testing::ExitedWithCode(0), "");
    std::vector<uint8_t> bytes = ReadBytes("config.cfg");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
    EXPECT_FALSE(std::filesystem::exists("config.cfg.tmp"));
}
