/*
 * Runs the shell for tests step by step and turns the frames it draws into pictures that can be
 * measured, kept and compared. Start and Stop keep the running flag in step with the shell, and
 * TearDown reads it to decide whether a shutdown is still due. Frame and Step add to
 * FakeClock::now before the shell or the timer reads it, so a turn sees its own time. Capture
 * copies the pixels out of the device into a Shot, which Keep and the measuring methods then use
 * without the device.
 */
#include "ShellFixture.h"

#include <filesystem>
#include <set>

#include "Config.h"
#include "MatchFixture.h"
#include "engine/input/Input.h"
#include "engine/input/Timer.h"
#include "engine/render/Render.h"
#include "engine/sound/GameAudio.h"
#include "game/Camera.h"
#include "game/GameSettings.h"
#include "game/World.h"
#include "kestrune.h"
#include "makedata/Image.h"
#include "platform/gfx/Device.h"
#include "platform/sys/Sys.h"
#include "profile/Profile.h"

void ShellFixture::SetUp() {
    TempDirTest::SetUp();
    SysSetMessageBoxesShown(false);
}

void ShellFixture::TearDown() {
    // The shell closes before the settings are reset and the clock is removed, so it ends with the
    // state it ran in.
    if (running) ShellShutdown();
    running = false;
    g_GameSettings = GameSettings();
    g_GameState = StateNothing;
    FakeClock::Remove();
    TempDirTest::TearDown();
}

bool ShellFixture::Start() {
    int exitCode = -1;
    running = true;
    return ShellStartup(exitCode);
}

int ShellFixture::Stop() {
    running = false;
    return ShellShutdown();
}

bool ShellFixture::Frame(uint32_t ms) {
    FakeClock::now += ms;
    return ShellRunFrame();
}

double Shot::Covered() const {
    size_t n = 0;
    for (uint32_t p : argb) n += (p & 0xFFFFFFu) != 0;
    return argb.empty() ? 0 : double(n) / double(argb.size());
}

size_t Shot::Colours() const {
    std::set<uint32_t> seen;
    // Packs the top four bits of each channel into one 12-bit key: 0xE61414 becomes 0xE11. Alpha
    // is left out.
    for (uint32_t p : argb) seen.insert((p >> 4 & 0xF) | (p >> 8 & 0xF0) | (p >> 12 & 0xF00));
    return seen.size();
}

void ShellMatchFixture::SetUp() {
    // Read before the base SetUp, while the current folder is still the one the tests ran in.
    artifacts = (std::filesystem::current_path() / "artifacts").string();
    ShellFixture::SetUp();
    SetDefaultConfig();
    g_VideoSettings.dynamicShadows = 1;
    g_VideoSettings.dynamicObjects = 1;
    SaveConfig();
    FakeClock::Install(300000);
}

void ShellMatchFixture::StartMatch(int32_t location, uint32_t seed) {
    ASSERT_TRUE(Start());
    ASSERT_NE(g_pDevice, nullptr);
    SetUpComputerMatch(location, 2);
    // Seeded just before the loading, so random numbers drawn while loading follow the seed too.
    SeedMatch(seed);
    StartGame();
    ASSERT_EQ(g_GameState, StateInMatch) << kLocationNames[location];
    HandFighter1ToComputer();
    ASSERT_TRUE(g_World.fighter1 && g_World.fighter2);
}

void ShellMatchFixture::Step() {
    FakeClock::now += 40;
    InputPoll();
    g_Timer.Update();
    UpdateSound();
    if (g_GameState != StateInMatch) return;
    g_World.Update();
    // The renderer moves the camera as it draws.
    if (g_GameState == StateInMatch) g_Camera.Apply();
}

Shot ShellMatchFixture::Capture() {
    Shot s;
    g_pDevice->ReadPixels(s.argb);
    const PresentParams& pp = g_pDevice->GetPresentParams();
    s.width = int(pp.backBufferWidth);
    s.height = int(pp.backBufferHeight);
    return s;
}

bool ShellMatchFixture::Keep(const Shot& s, const std::string& name) const {
    // A size that does not fit the pixels would make at() read past the end of the vector.
    if (s.argb.size() != size_t(s.width) * s.height) return false;
    Image img(s.width, s.height);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            uint32_t p = s.at(x, y);
            img.at(x, y) = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255};
        }
    return WritePng(artifacts, name, img);
}

bool ShellMatchFixture::OnScreen(const Vec3& p, int width, int height) {
    const Mat4& m = g_matViewProj;
    float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    // At or behind the camera the division would fail or mirror the point onto the screen.
    if (w <= 0) return false;
    // Maps -1..1 to pixels, with y turned over: in 1024 x 768, x/w = 0.5 and y/w = 0.5 land at
    // 768, 192.
    float sx = (x / w * 0.5f + 0.5f) * width, sy = (0.5f - y / w * 0.5f) * height;
    return sx >= 0 && sx < width && sy >= 0 && sy < height;
}
