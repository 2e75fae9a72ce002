/*
 * Checks how the CD player reports errors and whether its ready state follows the disc. A failing
 * command returns an error code, keeps it in lastResult and raises a message box. The boxes are
 * kept off the screen during the tests and their last caption and text are read back instead. That
 * setting is global, so each test turns the boxes on again at its end.
 */
#include "platform/cdaudio/CDAudio.h"

#include "platform/cdaudio/DiscImage.h"
#include "platform/sys/Sys.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

TEST(CDAudio, MissingDriveShowsTheLibrarysErrorText) {
    SysSetMessageBoxesShown(false);
    CCDAudio cd("/no/such/cdrom");
    EXPECT_NE(cd.lastResult, 0u);
    EXPECT_FALSE(cd.IsReady());
    EXPECT_FALSE(cd.IsPlaying());
    EXPECT_FALSE(cd.IsPaused());
    EXPECT_NE(cd.lastResult, 0u);  // a failed status query

    struct Case {
        const char* what;
        // A pointer to a member function lets both commands go through the same checks.
        uint32_t (CCDAudio::*command)();
    };
    const Case cases[] = {{"play", &CCDAudio::Play}, {"stop", &CCDAudio::Stop}};
    for (const Case& k : cases) {
        // An empty box overwrites the caption and text of the one before, so the checks below
        // cannot pass on what the previous command left.
        SysMessageBox(nullptr, "", "");
        const uint32_t r = (cd.*k.command)();
        EXPECT_NE(r, 0u) << k.what;
        EXPECT_EQ(cd.lastResult, r) << k.what;
        EXPECT_EQ(SysLastMessageBoxCaption(), "MCI Error") << k.what;
        // libcdio's own words name the device it could not open.
        EXPECT_NE(SysLastMessageBoxText().find("/no/such/cdrom"), std::string::npos)
            << SysLastMessageBoxText();
    }
    SysSetMessageBoxesShown(true);
}

TEST(CDAudio, ErrorTexts) {
    CCDAudio cd("/no/such/cdrom");
    // A code that the player does not know still gets a text, so a box is never empty.
    EXPECT_EQ(cd.ErrorText(12345), "Unknown error");
    EXPECT_FALSE(cd.ErrorText(CDErrNoDisc).empty());
    EXPECT_NE(cd.ErrorText(CDErrNoDisc), "Unknown error");
    SysSetMessageBoxesShown(false);
    cd.ShowError(999);
    EXPECT_EQ(SysLastMessageBoxText(), "Unknown error");
    EXPECT_EQ(SysLastMessageBoxCaption(), "MCI Error");
    SysSetMessageBoxesShown(true);
}

// One player object is used throughout. It must notice on its own that the disc has gone and
// recover when it returns, without being created again.
TEST(CDAudio, ReadinessFollowsTheDiscInTheDrive) {
    SysSetMessageBoxesShown(false);
    const std::string dir = MakeTestDir("cd");
    const std::string cue = WriteDiscImage(dir, 0.2, 441);
    const std::string away = dir + "/away";
    std::filesystem::create_directory(away);
    // The cue sheet and the data file move together, as the sheet names the data file by a
    // relative name.
    auto move = [&](const std::string& from, const std::string& to) {
        for (const char* name : {"/disc.cue", "/disc.bin"})
            std::filesystem::rename(from + name, to + name);
    };
    {
        CCDAudio cd(cue.c_str());
        ASSERT_TRUE(cd.IsReady()) << cd.ErrorText(cd.lastResult);
        move(dir, away);  // the disc leaves the drive
        EXPECT_FALSE(cd.IsReady());
        EXPECT_FALSE(cd.IsPlaying());
        EXPECT_NE(cd.Play(), 0u);
        EXPECT_EQ(SysLastMessageBoxCaption(), "MCI Error");
        EXPECT_FALSE(cd.IsPlaying());
        move(away, dir);  // and comes back
        EXPECT_TRUE(cd.IsReady()) << cd.ErrorText(cd.lastResult);
        // Stopping a player that is not playing counts as success once a disc is there.
        EXPECT_EQ(cd.Stop(), 0u);
    }
    RemoveTestDir(dir);
    SysSetMessageBoxesShown(true);
}

}  // namespace
