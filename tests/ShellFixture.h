#pragma once
// The shell started by a test in a folder of its own, drawn offscreen on a clock the test moves;
// for matches through the shell also the settings they start with, frames that move the match
// without drawing it, and the pictures a test takes and keeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/math/Math3D.h"

class ShellFixture : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // ShellStartup; the shell is shut down after the test even when its start failed.
    bool Start();
    int Stop();
    // One turn of the shell's loop, ms after the last.
    bool Frame(uint32_t ms = 16);
    bool running = false;
};

// A frame read back from the device.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    uint32_t at(int x, int y) const { return argb[size_t(y) * width + x]; }
    // Share of the pixels that are not the clear colour (black).
    double Covered() const;
    // Distinct colours at 4 bits a channel.
    size_t Colours() const;
};

class ShellMatchFixture : public ShellFixture {
protected:
    // The settings the shell starts with: the default ones with shadows and moving props on
    // (the shell goes full screen, 1024 x 768 on the offscreen driver).
    void SetUp() override;
    // The shell started and a match of the computer against the computer loaded.
    void StartMatch(int32_t location, uint32_t seed);
    // 40 ms on (the longest step the timer gives) as the shell's frame in a match moves it, but
    // not drawn: drawing in software is what takes a match test its time, so only the frames a
    // test looks at are drawn, through the shell's own frame (DrawnFrame).
    void Step();
    void DrawnFrame() { Frame(40); }
    // The frame last drawn.
    static Shot Capture();
    // Into artifacts/ of the folder the tests ran in.
    bool Keep(const Shot& shot, const std::string& name) const;
    // Whether a point of the world lands on the screen of the camera last applied.
    static bool OnScreen(const Vec3& p, int width, int height);

    std::string artifacts;
};
