/*
 * Feeds scripted key and joystick input through the window, message and input layers and checks
 * which moves the fighters make of it. A fake clock supplies the time, and RunFrame plays one game
 * frame in a fixed order: clock, key events, messages, input poll, timer, physics, then both
 * fighters' control. The table of timed frames drives the parameterised test; the fixture tests
 * after it cover rules that need fighter or game state set by hand.
 */
#include "Config.h"
#include "Fighter/FighterBody.h"
#include "Fighter/FighterFixture.h"
#include "engine/input/Input.h"
#include "engine/input/Timer.h"
#include "engine/physics/FighterCollider.h"
#include "platform/window/InputDevices.h"
#include "platform/window/Window.h"

namespace {

// The code is a control, not a keyboard key: RunFrame looks it up in the bindings of `player`,
// which counts from 1.
struct Key {
    int player;
    int32_t code;
    bool down;
};

struct Frame {
    uint32_t ms;            // milliseconds since the previous frame
    std::vector<Key> keys;  // changes before the frame
    MoveId expected;        // fighter 1's (or 2's) move after it; MoveNone: not checked
};

struct ControlCase {
    const char* name;
    int fighter;              // whose move is checked
    std::vector<int> combos;  // unlocked combos of the profile
    float weaponReach;        // below 0: unarmed
    std::vector<Frame> frames;
};

class ControlTestBase : public FighterArenaTest {
protected:
    void SetUp() override {
        FakeClock::Install(5000);
        FighterArenaTest::SetUp();
        ASSERT_TRUE(PlatformInit());
        if (joystick && !TestAttachVirtualJoystick()) GTEST_SKIP() << "no virtual joystick";
        window = WindowCreate("control test", 320, 240, false, MsgDefaultProc);
        ASSERT_NE(window, nullptr);
        // The defaults go in first so that they cannot overwrite the joystick choice, which must
        // be in place when InputInit runs.
        SetDefaultConfig();
        if (joystick) g_ControlSettings.player[0].controller = 1;
        ASSERT_EQ(InputInit(window), kOk);
        g_Timer.Reset();
        MakeFighters();
        Spread();
    }
    void TearDown() override {
        InputShutdown();
        if (joystick) TestDetachVirtualJoystick();
        // TearDown also runs after SetUp has skipped or failed, and then the window may not exist.
        if (window) WindowDestroy(window);
        PlatformShutdown();
        FighterArenaTest::TearDown();
        FakeClock::Remove();
    }
    void Spread() {
        f1->SetPosition(-2, 0, 0);
        f2->SetPosition(2, 0, 0);
    }
    // Returns the scan code in the first slot that carries the control for this player, or 0 if no
    // slot does.
    static int ScanOf(int player, int32_t code) {
        for (int s = 0; s < kBindingSlots; ++s)
            if (kSlotControlCode[s] == code) return g_ControlSettings.player[player - 1].keys[s];
        return 0;
    }
    // One frame of the game: input, timer, the frame's physics steps, then both controls.
    void RunFrame(uint32_t ms, const std::vector<Key>& keys) {
        // The clock moves before the keys are pushed, so the keys of a 100 ms frame arrive at its
        // end, not at its start.
        FakeClock::now += ms;
        for (const Key& k : keys) TestPushKey(ScanOf(k.player, k.code), k.down);
        WindowMessage msg;
        while (MsgPeek(msg)) MsgDispatch(msg);
        InputPoll();
        g_Timer.Update();
        // One physics step stands for 10 ms and a remainder is dropped: 20 ms gives 2 steps, 2000
        // ms gives 200, and 0 ms gives none.
        Steps(int(ms / 10));
        f1->Control();
        f2->Control();
    }
    WindowHandle window = nullptr;
    bool joystick = false;
};

class ControlTest : public ControlTestBase, public ::testing::WithParamInterface<ControlCase> {};

constexpr int32_t F = CtrlForward, B = CtrlBack, J = CtrlJump, D = CtrlDuck, L = CtrlLeft,
                  P1 = CtrlPunch1, P2 = CtrlPunch2, K1 = CtrlKick1, K2 = CtrlKick2, BL = CtrlBlock,
                  W = CtrlWeapon;

Key Down(int32_t code, int player = 1) {
    return {player, code, true};
}
Key Up(int32_t code, int player = 1) {
    return {player, code, false};
}
// A press and its release within one frame.
std::vector<Key> Tap(int32_t code, int player = 1) {
    // The key is up again before InputPoll runs, so a tap counts only through its recorded press,
    // not through a key still held.
    return {Down(code, player), Up(code, player)};
}

}  // namespace

TEST_P(ControlTest, InputHistoriesBecomeMoves) {
    const ControlCase& c = GetParam();
    ProfileRecord& p = *g_Profiles.GetProfile(-1);
    for (int i : c.combos) p.comboUnlocked[i] = 1;
    BareWeapon w;
    w.reach = c.weaponReach;
    // The weapon goes to fighter 1 whichever fighter is checked. It lives on this function's stack
    // while the fighter lives on into TearDown, hence the reset at the end.
    if (c.weaponReach >= 0) f1->weapon = &w;
    CFighter& f = c.fighter == 1 ? *f1 : *f2;
    // Half a second without keys comes before the script and is not counted in the frame number of
    // a failure message.
    RunFrame(500, {});
    int i = 0;
    for (const Frame& fr : c.frames) {
        RunFrame(fr.ms, fr.keys);
        if (fr.expected != MoveNone) EXPECT_EQ(f.currentMove, fr.expected) << "frame " << i;
        ++i;
    }
    f1->weapon = nullptr;
}

// Pairs of cases bracket the time limits. Two forward presses 200 ms apart (100 + 100) give move
// 26, but 270 ms apart (130 + 140) they give 18 again. The four-press combo works with 300 ms
// between first and last press and fails with 550; the five-press weapon combo works with 600 and
// fails with 640. The first frame's 20 ms adds nothing to these sums, because its keys arrive at
// its end.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlTest,
    ::testing::Values(
        ControlCase{"step_left", 1, {}, -1, {{20, {Down(L)}, 24}, {20, {}, 24}}},
        ControlCase{"forward_then_stand",
                    1,
                    {},
                    -1,
                    {{20, {Down(F)}, 18}, {20, {Up(F)}, MoveNone}, {1000, {}, 0}}},
        ControlCase{"double_tap_runs",
                    1,
                    {},
                    -1,
                    {{20, {Down(F)}, 18},
                     {100, {Up(F)}, MoveNone},
                     {100, {Down(F)}, 26},
                     {300, {}, 26},
                     {20, {Up(F)}, MoveNone},
                     {1500, {}, 0}}},
        ControlCase{"slow_double_tap_walks",
                    1,
                    {},
                    -1,
                    {{20, {Down(F)}, 18}, {130, {Up(F)}, MoveNone}, {140, {Down(F)}, 18}}},
        ControlCase{"jumps", 1, {}, -1, {{20, {Down(J)}, 91}}},
        ControlCase{"jump_forward", 1, {}, -1, {{20, {Down(J), Down(F)}, 95}}},
        ControlCase{"jump_back", 1, {}, -1, {{20, {Down(J), Down(B)}, 97}}},
        ControlCase{
            "punch_held_in_a_jump", 1, {}, -1, {{20, {Down(J)}, 91}, {20, {Up(J), Down(P1)}, 99}}},
        ControlCase{"second_kick_of_a_forward_jump",
                    1,
                    {},
                    -1,
                    {{20, {Down(J), Down(F)}, 95}, {20, {Up(J), Up(F), Down(K2)}, 123}}},
        ControlCase{"duck_and_duck_kick",
                    1,
                    {},
                    -1,
                    {{20, {Down(D)}, 55}, {2000, {}, 50}, {20, {Down(K2)}, 87}}},
        ControlCase{"block_on_hold_off",
                    1,
                    {},
                    -1,
                    {{20, {Down(BL)}, 14}, {2000, {}, 6}, {20, {Up(BL)}, 16}}},
        ControlCase{
            "block_and_duck_from_stand", 1, {}, -1, {{20, {Down(BL), Down(D)}, 14}, {20, {}, 59}}},
        ControlCase{"combo_in_time",
                    1,
                    {0},
                    -1,
                    {{20, Tap(F), MoveNone},
                     {100, Tap(F), MoveNone},
                     {100, Tap(B), MoveNone},
                     {100, Tap(P1), 131}}},
        ControlCase{"combo_too_slow",
                    1,
                    {0},
                    -1,
                    {{20, Tap(F), MoveNone},
                     {200, Tap(F), MoveNone},
                     {200, Tap(B), MoveNone},
                     {150, {Down(P1)}, 29}}},
        ControlCase{"combo_locked",
                    1,
                    {},
                    -1,
                    {{20, Tap(F), MoveNone},
                     {100, Tap(F), MoveNone},
                     {100, Tap(B), MoveNone},
                     {100, {Down(P1)}, 29}}},
        ControlCase{"weapon_combo",
                    1,
                    {6},
                    0.3f,
                    {{20, Tap(D), MoveNone},
                     {100, Tap(J), MoveNone},
                     {100, Tap(P1), MoveNone},
                     {100, Tap(F), MoveNone},
                     {100, Tap(P1), 143}}},
        ControlCase{"weapon_combo_in_its_longer_time",
                    1,
                    {6},
                    0.3f,
                    {{20, Tap(D), MoveNone},
                     {150, Tap(J), MoveNone},
                     {150, Tap(P1), MoveNone},
                     {150, Tap(F), MoveNone},
                     {150, Tap(P1), 143}}},
        ControlCase{"weapon_combo_too_slow",
                    1,
                    {6},
                    0.3f,
                    {{20, Tap(D), MoveNone},
                     {160, Tap(J), MoveNone},
                     {160, Tap(P1), MoveNone},
                     {160, Tap(F), MoveNone},
                     {160, {Down(P1)}, 31}}},
        ControlCase{"weapon_combo_unarmed",
                    1,
                    {6},
                    -1,
                    {{20, Tap(D), MoveNone},
                     {100, Tap(J), MoveNone},
                     {100, Tap(P1), MoveNone},
                     {100, Tap(F), MoveNone},
                     {100, {Down(P1)}, 29}}},
        ControlCase{"player_two_keys",
                    2,
                    {},
                    -1,
                    {{20, {Down(L, 2)}, 24}, {20, {Up(L, 2), Down(J, 2)}, 91}}},
        ControlCase{"player_one_keys_leave_player_two", 2, {}, -1, {{20, {Down(L)}, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

class ControlRulesTest : public ControlTestBase {};

// History slot 0 stays empty in phase 2 for a tap and a held key alike. Forward is still down when
// phase 3 begins, yet slot 0 then holds the new punch.
TEST_F(ControlRulesTest, OutsideTheFightPressesAreNotRecorded) {
    g_GameSettings.phase = 2;
    RunFrame(20, Tap(P1));
    RunFrame(20, {Down(F)});
    EXPECT_EQ(f1->currentMove, 0);
    EXPECT_EQ(f1->inputHistory[0].code, 0);
    g_GameSettings.phase = 3;
    RunFrame(20, Tap(P2));
    EXPECT_EQ(f1->inputHistory[0].code, CtrlPunch2);
}

TEST_F(ControlRulesTest, CloseOpponentBlocksForwardMoves) {
    f1->distance = 0.6f;
    // A frame of 0 ms runs no physics steps. The fighters were placed 4 apart, so the front flag
    // has to come from the distance set by hand, not from contact.
    RunFrame(0, {Down(F)});
    EXPECT_NE(f1->currentMove, MoveStepForward);
    EXPECT_EQ(f1->collider->flags[ColliderFront], 1);
}

TEST_F(ControlRulesTest, ARagdollAsksForNothing) {
    f1->body->ragdoll = 1;
    float idle = f1->idleTimer;
    MoveId move = f1->currentMove;
    f1->Control();
    EXPECT_EQ(f1->idleTimer, idle);
    EXPECT_EQ(f1->currentMove, move);
}

TEST_F(ControlRulesTest, NoComboAgainstAnOpponentInAComboDefence) {
    g_Profiles.GetProfile(-1)->comboUnlocked[0] = 1;
    f2->currentMove = 132;
    f2->lockUntil = 1000;
    // These are the presses and timing of combo_in_time, which give 131 against an opponent who is
    // free.
    for (int32_t code : {F, F, B}) RunFrame(100, Tap(code));
    // The frames above also ran the opponent's control, so its move is set again just before the
    // deciding press.
    f2->currentMove = 132;
    RunFrame(100, Tap(P1));
    EXPECT_NE(f1->currentMove, 131);
    // One more frame shows that the combo was refused and not merely put off.
    RunFrame(100, {});
    EXPECT_NE(f1->moveHistory[0], 131);
}

TEST_F(ControlRulesTest, IdlingLeadsToAnIdleAnimation) {
    RunFrame(20, {});
    // Below zero the timer has run out: the next frame has to pick one of moves 2 to 5 and reload
    // the timer with at least 20.
    f1->idleTimer = -0.1f;
    RunFrame(20, {});
    EXPECT_GE(f1->currentMove, 2);
    EXPECT_LE(f1->currentMove, 5);
    EXPECT_GE(f1->idleTimer, 20);
}

TEST_F(ControlRulesTest, FifthPunchInAStreakKicksTheOpponentBack) {
    std::vector<MoveId> reactions;
    for (int i = 0; i < 5; ++i) {
        f1->SetPosition(-0.4f, 0, 0);
        f2->SetPosition(0.4f, 0, 0);
        // This frame's 200 physics steps run before Control sees the punch, which gives the
        // previous round's moves time to end.
        RunFrame(2000, {Down(P1)});
        RunFrame(10, {Up(P1)});
        // The blow lands some frames after the press, so up to 40 frames (800 ms) run until it is
        // no longer pending, and the reaction is read at once.
        for (int k = 0; k < 40 && f1->attackPending; ++k) RunFrame(20, {});
        reactions.push_back(f2->currentMove);
        f2->health = 100;
    }
    EXPECT_EQ(reactions, (std::vector<MoveId>{32, 32, 32, 32, 113}));
}

class JoystickControlTest : public ControlTestBase {
protected:
    // The constructor runs before SetUp, which reads the flag to attach the joystick and select
    // the controller.
    JoystickControlTest() { joystick = true; }
};

TEST_F(JoystickControlTest, StickAndButtonsDriveFighterOne) {
    TestSetJoystickAxis(0, 32767);
    RunFrame(20, {});
    EXPECT_EQ(f1->currentMove, MoveStepForward);
    TestSetJoystickAxis(0, 0);
    RunFrame(1000, {});
    TestSetJoystickButton(0, true);
    RunFrame(20, {});
    EXPECT_EQ(f1->currentMove, MovePunch1R);
    EXPECT_EQ(f1->inputHistory[0].code, CtrlPunch1);
}
