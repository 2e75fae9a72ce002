/*
 * Drives the input layer from pushed device events to the controls, typed text and cursor that the
 * game reads. A test pushes keys, mouse or joystick changes, calls Frame() to pump the messages
 * and poll once, then checks the global state and the query functions. Since edges such as
 * "pressed" are judged from one poll to the next, the placing of Frame() calls is part of what is
 * tested. The fixture starts each test with the default controls and a clock at 5000, and the
 * derived fixture adds a virtual joystick for player 1.
 */
#include "engine/input/Input.h"

#include "Config.h"
#include "TestSupport.h"
#include "platform/text/Text.h"
#include "platform/window/InputDevices.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <vector>

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeClock::Install(5000);
        ASSERT_TRUE(PlatformInit());
        // The joystick is attached before InputInit, which runs with player 1 already set to it. A
        // skip leaves SetUp here, before the window exists, yet googletest still calls TearDown.
        if (withJoystick && !TestAttachVirtualJoystick()) GTEST_SKIP() << "no virtual joystick";
        window = WindowCreate("input test", 320, 240, false, MsgDefaultProc);
        ASSERT_NE(window, nullptr);
        SetDefaultConfig();
        if (withJoystick) g_ControlSettings.player[0].controller = 1;
        ASSERT_EQ(InputInit(window), kOk);
        // The typed text is a global that grows from frame to frame, so what an earlier test typed
        // must not show up in this one.
        g_TypedText[0] = 0;
    }
    void TearDown() override {
        InputShutdown();
        TestDetachVirtualJoystick();
        WindowDestroy(window);
        PlatformShutdown();
        FakeClock::Remove();
    }
    // One frame: the message pump takes the pushed events, then the poll.
    void Frame() {
        // The queue is emptied before the single poll, so everything pushed since the last frame
        // counts as one frame.
        WindowMessage msg;
        while (MsgPeek(msg)) MsgDispatch(msg);
        InputPoll();
    }
    void Key(int scan, bool down) { TestPushKey(scan, down); }
    WindowHandle window = nullptr;
    bool withJoystick = false;
};

constexpr int kScanU = 22, kScanI = 23, kScanA = 30, kScan2 = 3, kScanLShift = 42;
constexpr int kScanLeft = 203;

}  // namespace

// A tap shorter than a frame must still reach the game as an event, while the Down and Pressed
// queries describe the keyboard at the poll, when the key is already up. The event carries the
// clock's 6000, not the 5000 set at the start.
TEST_F(InputTest, PressAndReleaseInOneFrameQueuesOneEvent) {
    FakeClock::now = 6000;
    Key(kScanU, true);
    Key(kScanU, false);
    Frame();
    ASSERT_EQ(g_InputEventCount, 1);
    EXPECT_EQ(InputGetEvent(0, 0).code, CtrlPunch1);
    EXPECT_EQ(InputGetEvent(0, 0).time, 6000u);
    EXPECT_FALSE(InputActionDown(CtrlPunch1, 1));
    EXPECT_FALSE(InputActionPressed(CtrlPunch1, 1));
    EXPECT_FALSE(InputKeyPressed(kScanU));
}

// Pressed holds only in the frame where the key goes down; Down lasts until the release. Player 0
// asks about either player, so it answers for player 1's punch while player 2 does not. Holding a
// key queues no further events.
TEST_F(InputTest, HeldKeysAndActionsAcrossFrames) {
    Key(kScanU, true);
    Frame();
    EXPECT_TRUE(InputKeyPressed(kScanU));
    EXPECT_TRUE(InputActionPressed(CtrlPunch1, 1));
    EXPECT_TRUE(InputActionPressed(CtrlPunch1, 0));
    EXPECT_FALSE(InputActionPressed(CtrlPunch1, 2));
    Frame();
    EXPECT_FALSE(InputKeyPressed(kScanU));
    EXPECT_TRUE(InputKeyDown(kScanU));
    EXPECT_TRUE(InputActionDown(CtrlPunch1, 1));
    EXPECT_FALSE(InputActionPressed(CtrlPunch1, 1));
    EXPECT_EQ(g_InputEventCount, 0);
    Key(kScanU, false);
    Frame();
    EXPECT_FALSE(InputActionDown(CtrlPunch1, 1));
}

TEST_F(InputTest, EventsByPlayer) {
    Key(kScanU, true);     // player 1 punch 1
    Key(kScanLeft, true);  // player 2 forward
    Frame();
    ASSERT_EQ(g_InputEventCount, 2);
    // Player 0 sees the raw code, in which player 2's controls are raised by 12. Asking as player
    // 2 takes the 12 off again, and asking as the other player gives code 0. So event 1 reads
    // CtrlForward + 12 for player 0, CtrlForward for player 2 and 0 for player 1. An index or
    // player out of range gives 0 too.
    struct Case {
        int index, player, code;
    } cases[] = {
        {0, 0, CtrlPunch1}, {0, 1, CtrlPunch1},  {0, 2, 0}, {1, 0, CtrlForward + 12},
        {1, 1, 0},          {1, 2, CtrlForward}, {1, 3, 0}, {2, 0, 0},
        {-1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputGetEvent(c.index, c.player).code, c.code) << c.index << "/" << c.player;
    EXPECT_EQ(InputGetEvent(0, 2).time, 0u);
    EXPECT_TRUE(InputActionDown(CtrlForward, 2));
    EXPECT_FALSE(InputActionDown(CtrlForward, 1));
}

TEST_F(InputTest, SharedBindingGoesToTheLaterSlot) {
    g_ControlSettings.player[1].keys[SlotBlock] = kScanU;  // also player 1's punch 1
    g_ControlSettings.player[0].keys[SlotBack] = 999;      // out of range: ignored
    g_ControlSettings.player[1].keys[SlotDuck] = -3;
    // A key leads to one control only, so of the two bindings on U player 2's block wins and
    // player 1's punch gets nothing. The edited settings are turned into the maps here, before the
    // key is pushed.
    InputBuildActionMap();
    Key(kScanU, true);
    Frame();
    ASSERT_EQ(g_InputEventCount, 1);
    EXPECT_EQ(InputGetEvent(0, 0).code, CtrlBlock + 12);
    EXPECT_TRUE(InputActionDown(CtrlBlock, 2));
    EXPECT_FALSE(InputActionDown(CtrlPunch1, 1));
}

// The controls screen rebuilds the maps while a key may be held: its release then comes under
// the new map, so the controls must follow the keys held at the rebuild.
TEST_F(InputTest, RebindingWhileAKeyIsHeldLeavesNoControlStuck) {
    constexpr int kScanD = 32, kScanK = 37;
    struct Case {
        const char* what;
        int player, slot, key;  // the binding changed while D is held
        int heldCode, heldPlayer;  // the control D holds after the rebuild, 0 none
    } cases[] = {
        {"forward moved off D", 0, SlotForward, kScanK, 0, 0},
        {"D now player 1's punch", 0, SlotPunch1, kScanD, CtrlPunch1, 1},
        {"D now player 2's block", 1, SlotBlock, kScanD, CtrlBlock, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDefaultControls();
        InputBuildActionMap();
        Key(kScanD, true);
        Frame();
        ASSERT_TRUE(InputActionDown(CtrlForward, 1));
        g_ControlSettings.player[c.player].keys[c.slot] = c.key;
        // D leaves forward in the two cases that give it a new control, so that it has just one
        // binding. In the first case forward has already moved to K.
        if (c.slot != SlotForward) g_ControlSettings.player[0].keys[SlotForward] = -1;
        InputBuildActionMap();
        // No event is pushed for this frame: D is simply still down, so a control that changes
        // here does so because of the rebuild alone.
        Frame();
        EXPECT_FALSE(InputActionDown(CtrlForward, 1));
        if (c.heldCode) {
            EXPECT_TRUE(InputActionDown(c.heldCode, c.heldPlayer));
            EXPECT_FALSE(InputActionPressed(c.heldCode, c.heldPlayer));  // no press that was not made
        }
        Key(kScanD, false);
        Frame();
        // Every control of both players is checked, since one could stay stuck under the old
        // binding as well as under the new one.
        for (int code = CtrlJump; code <= CtrlWeapon; ++code)
            for (int player = 1; player <= 2; ++player)
                EXPECT_FALSE(InputActionDown(code, player)) << code << "/" << player;
    }
}

TEST_F(InputTest, AtMostSixteenKeyEventsAFrame) {
    const int keys[17] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32, 33, 34, 35, 36};
    for (int i = 0; i < 16; ++i) Key(keys[i], true);
    Frame();
    EXPECT_EQ(g_InputEventCount, 11);  // 11 of them are bound for player 1
    // Scan code 35 is not among the bound keys, or not needed as one: the key state is kept for
    // all keys, with or without an event.
    EXPECT_TRUE(InputKeyDown(keys[15]));
    for (int i = 0; i < 16; ++i) Key(keys[i], false);
    Frame();
    // Seventeen events overflow the buffer: the frame's events are lost, but the keys
    // follow the keyboard.
    for (int i = 0; i < 17; ++i) Key(keys[i], true);
    // Sixteen events fit and seventeen do not. Losing them drops the queued controls, but the held
    // state is read afresh, so even the seventeenth key, 36, counts as down.
    Frame();
    EXPECT_EQ(g_InputEventCount, 0);
    EXPECT_TRUE(InputKeyDown(keys[16]));
    EXPECT_TRUE(InputActionDown(CtrlPunch1, 1));  // U
    // A release lost in an overflow does not leave the key held.
    Key(kScanU, false);
    // The frame gets 1 + 16 + 2 = 19 events, and U's last press and release lie beyond the
    // sixteenth. U must end up released, while key 36, which was never let go, must still be held.
    for (int i = 0; i < 16; ++i) Key(keys[i], false);
    Key(kScanU, true);
    Key(kScanU, false);
    Frame();
    EXPECT_FALSE(InputKeyDown(kScanU));
    EXPECT_FALSE(InputActionDown(CtrlPunch1, 1));
    EXPECT_TRUE(InputKeyDown(keys[16]));
}

TEST_F(InputTest, TypedTextWithShift) {
    Key(kScanLShift, true);
    Key(kScan2, true);
    Key(kScanA, true);
    Frame();
    EXPECT_EQ(std::u16string(g_TypedText), u"@A");
    // All three keys go up in a frame of their own, so that the next presses are new ones;
    // releases type nothing.
    Key(kScanLShift, false);
    Key(kScan2, false);
    Key(kScanA, false);
    Frame();
    // A is pushed before 2, yet 2 is typed first, so the text does not follow the order of the
    // events.
    Key(kScanA, true);
    Key(kScan2, true);
    Frame();
    // Ascending scan codes within a frame: 2 (3) before a (30).
    EXPECT_EQ(std::u16string(g_TypedText), u"@A2a");
    // A key pressed and released within one frame types nothing.
    Key(kScanI, true);
    Key(kScanI, false);
    Frame();
    EXPECT_EQ(std::u16string(g_TypedText), u"@A2a");
}

TEST_F(InputTest, TypedTextFollowsTheLockKeys) {
    // Caps Lock changes letters only: with it on, A types a capital but the 2 key still types 2.
    // Scan code 71 types 7 only under Num Lock, while 181 types its slash without it.
    struct Case {
        bool caps, num;
        int scan;
        const char16_t* typed;
    } cases[] = {
        {false, false, kScanA, u"a"}, {true, false, kScanA, u"A"}, {false, true, 71, u"7"},
        {false, false, 71, u""},      {false, false, 181, u"/"},   {true, true, kScan2, u"2"},
    };
    for (const Case& c : cases) {
        g_TypedText[0] = 0;
        TestSetKeyboardLocks(c.caps, c.num);
        Key(c.scan, true);
        Frame();
        Key(c.scan, false);
        Frame();
        EXPECT_EQ(std::u16string(g_TypedText), c.typed) << c.scan << " caps " << c.caps;
    }
    TestSetKeyboardLocks(false, false);
}

TEST_F(InputTest, TypedTextStopsAt255) {
    // With 254 characters in place, the first A takes index 254 and makes 255. The release in
    // between makes the second A a new press, which must then be dropped for lack of room.
    std::u16string full(254, u'x');
    WStrCopy(g_TypedText, kTypedTextCapacity + 1, full.c_str());
    Key(kScanA, true);
    Frame();
    Key(kScanA, false);
    Frame();
    Key(kScanA, true);
    Frame();
    EXPECT_EQ(WStrLen(g_TypedText), 255u);
    EXPECT_EQ(g_TypedText[254], u'a');
}

TEST_F(InputTest, CursorStopsAtEachEdgeOfTheScreenSpace) {
    // The cases run on from one another, starting at 512, 384. The first gives 512 - 600 = -88,
    // held at 0; the second 384 + 500 = 884, held at 767. Motion past an edge is not stored up:
    // from 767, a step of -766 lands on 1 at once.
    struct Case {
        int dx, dy, x, y;
    } cases[] = {
        {-600, 0, 0, 384},  {0, 500, 0, 767},  {0, 1, 0, 767},      {1023, 0, 1023, 767},
        {5, -766, 1023, 1}, {-1, -2, 1022, 0}, {0, 767, 1022, 767},
    };
    for (const Case& c : cases) {
        TestPushMouseMotion(c.dx, c.dy);
        Frame();
        EXPECT_EQ(g_MouseX, c.x) << c.dx << "," << c.dy;
        EXPECT_EQ(g_MouseY, c.y) << c.dx << "," << c.dy;
    }
}

TEST_F(InputTest, ShiftTable) {
    struct Case {
        int scan;
        char16_t plain, shifted;
    } cases[] = {
        {40, u'\'', u'"'}, {51, u',', u'<'}, {12, u'-', u'_'}, {52, u'.', u'>'},  {53, u'/', u'?'},
        {11, u'0', u')'},  {2, u'1', u'!'},  {3, u'2', u'@'},  {4, u'3', u'#'},   {5, u'4', u'$'},
        {6, u'5', u'%'},   {7, u'6', u'^'},  {8, u'7', u'&'},  {9, u'8', u'*'},   {10, u'9', u'('},
        {39, u';', u':'},  {13, u'=', u'+'}, {26, u'[', u'{'}, {43, u'\\', u'|'}, {27, u']', u'}'},
        {41, u'`', u'~'},  {16, u'q', u'Q'}, {50, u'm', u'M'},
    };
    // Each key is typed without shift, then with either shift key, 42 and 54, which must act
    // alike.
    for (int shift : {0, kScanLShift, 54}) {
        for (const Case& c : cases) {
            g_TypedText[0] = 0;
            if (shift) Key(shift, true);
            Key(c.scan, true);
            Frame();
            Key(c.scan, false);
            // Shift and the key are both up before the next case, so no case inherits a shift or a
            // held key.
            if (shift) Key(shift, false);
            Frame();
            EXPECT_EQ(std::u16string(g_TypedText), std::u16string(1, shift ? c.shifted : c.plain))
                << "scan " << c.scan << " shift " << shift;
        }
    }
}

// A player set to the joystick falls back to the keyboard bindings when none is attached. Both
// players ask for one here, and both must still be able to play.
TEST_F(InputTest, JoystickPlayerWithoutAJoystickPlaysOnTheKeyboard) {
    ASSERT_EQ(g_JoystickPresent, 0);
    g_ControlSettings.player[0].controller = 1;
    g_ControlSettings.player[1].controller = 1;
    InputBuildActionMap();
    Key(kScanU, true);     // player 1's punch 1
    Key(kScanLeft, true);  // player 2's forward
    Frame();
    ASSERT_EQ(g_InputEventCount, 2);
    EXPECT_EQ(InputGetEvent(0, 1).code, CtrlPunch1);
    EXPECT_EQ(InputGetEvent(1, 2).code, CtrlForward);
    EXPECT_TRUE(InputActionDown(CtrlForward, 2));
}

TEST_F(InputTest, CursorClampsToTheScreenSpace) {
    // The cursor starts in the middle of a 1024 by 768 space, whatever the size of the window,
    // which is 320 by 240 here.
    EXPECT_EQ(g_MouseX, 512);
    EXPECT_EQ(g_MouseY, 384);
    TestPushMouseMotion(400, -100);
    Frame();
    EXPECT_EQ(g_MouseX, 912);
    EXPECT_EQ(g_MouseY, 284);
    EXPECT_EQ(g_MouseDX, 400);
    // 912 + 400 = 1312 is held at 1023, and 284 - 1000 at 0. The further 50 to the right then
    // changes nothing.
    TestPushMouseMotion(400, -1000);
    Frame();
    TestPushMouseMotion(50, 0);
    Frame();
    EXPECT_EQ(g_MouseX, 1023);
    EXPECT_EQ(g_MouseY, 0);
    TestPushMouseButton(0, true);
    Frame();
    EXPECT_TRUE(InputMouseButtonPressed(0));
    // The release is reported in the frame where the button goes up, and by then the button no
    // longer counts as down.
    TestPushMouseButton(0, false);
    Frame();
    EXPECT_TRUE(InputMouseButtonReleased(0));
    EXPECT_FALSE(InputMouseButtonDown(0));
}

TEST_F(InputTest, BindableKeysInOrder) {
    EXPECT_EQ(InputGetKeyPressed(), -1);
    // The answer follows the list of bindable keys, not the order of pressing: Down is pushed
    // first, but W comes earlier in the list.
    Key(208, true);  // Down arrow, last in the list
    Key(17, true);   // W, second
    Frame();
    EXPECT_EQ(InputGetKeyPressed(), 17);
    // Down and W are still held in this frame, so the -1 also shows that a key held from before is
    // not reported again.
    Key(59, true);  // F1 cannot be bound
    Frame();
    EXPECT_EQ(InputGetKeyPressed(), -1);
}

// Player 1 on a virtual joystick.
class JoystickInputTest : public InputTest {
protected:
    // googletest constructs the fixture before it calls SetUp, so the flag is set in time to be
    // read there.
    JoystickInputTest() { withJoystick = true; }
};

TEST_F(JoystickInputTest, HatPositionsPressTheirButtons) {
    // The hat acts as four buttons: 48 up, 49 down, 50 left and 51 right. A diagonal presses two
    // of them, so 0x06, right and down, gives 49 and 51.
    struct Case {
        uint8_t sdlHat;  // up 1, right 2, down 4, left 8
        int degrees;
        std::vector<int> pressed;
    } cases[] = {
        {0x01, 0, {48}},       {0x03, 45, {48, 51}},  {0x02, 90, {51}},
        {0x06, 135, {49, 51}}, {0x04, 180, {49}},     {0x0C, 225, {49, 50}},
        {0x08, 270, {50}},     {0x09, 315, {48, 50}}, {0x00, -1, {}},
    };
    for (const Case& c : cases) {
        TestSetJoystickHat(c.sdlHat);
        Frame();
        for (int v = 48; v < 64; ++v) {
            const bool expected = std::count(c.pressed.begin(), c.pressed.end(), v) != 0;
            EXPECT_EQ(InputJoyButtonDown(v), expected) << c.degrees << " degrees, button " << v;
        }
        // Of two buttons the lower number is reported, so 135 degrees gives 49; a centred hat
        // gives -1.
        EXPECT_EQ(InputGetJoyButtonPressed(), c.pressed.empty() ? -1 : c.pressed[0]) << c.degrees;
        // Centring the hat makes the next case a new press. Up and up-right share button 48, which
        // would otherwise stay held from one to the other.
        TestSetJoystickHat(0);
        Frame();
    }
}

TEST_F(JoystickInputTest, AnAxisCountsOnlyBeyond700) {
    // The limit itself does not count: 22937 * 1000 / 32767 is 700 in whole numbers and stays off,
    // while 22970 gives 701 and presses. Each axis has two virtual buttons, the even one for the
    // positive direction and the next for the negative.
    struct Case {
        int axis;
        int16_t value;  // SDL's -32768..32767; the game's -1000..1000 is value * 1000 / 32767
        int button;     // the virtual button of that direction
        bool pressed;
    } cases[] = {
        {0, 22937, 32, false},  {0, 22970, 32, true},  {0, -22937, 33, false},
        {0, -22970, 33, true},  {1, 22937, 34, false}, {1, 22970, 34, true},
        {1, -22937, 35, false}, {1, -22970, 35, true}, {2, 22970, 36, true},
        {2, -22937, 37, false},
    };
    for (const Case& c : cases) {
        TestSetJoystickAxis(c.axis, c.value);
        Frame();
        EXPECT_EQ(InputJoyButtonDown(c.button), c.pressed) << "axis " << c.axis << " " << c.value;
        TestSetJoystickAxis(c.axis, 0);
        Frame();
    }
}

TEST_F(JoystickInputTest, AxesAndButtonsBecomeControls) {
    TestSetJoystickAxis(0, 32767);   // X right: player 1 forward (virtual button 32)
    TestSetJoystickButton(0, true);  // punch 1
    FakeClock::now = 7000;
    Frame();
    EXPECT_TRUE(InputJoyButtonDown(32));
    EXPECT_TRUE(InputActionDown(CtrlForward, 1));
    EXPECT_TRUE(InputActionPressed(CtrlPunch1, 1));
    ASSERT_EQ(g_InputEventCount, 2);
    // The punch comes first although the axis was set before it: events follow the button numbers,
    // 0 before 32.
    EXPECT_EQ(InputGetEvent(0, 1).code, CtrlPunch1);
    EXPECT_EQ(InputGetEvent(1, 1).code, CtrlForward);
    EXPECT_EQ(InputGetEvent(1, 1).time, 7000u);
    // 20000 * 1000 / 32767 is 610, so the stick counts as let go although it is far from the
    // centre.
    TestSetJoystickAxis(0, 20000);  // within the dead zone of 700
    Frame();
    EXPECT_FALSE(InputActionDown(CtrlForward, 1));
    // Player 1 is on the joystick, so its keys do nothing.
    Key(kScanU, true);
    // The joystick punch is still held, but it queues nothing new, so the count of 0 speaks for
    // both the key and the button.
    Frame();
    EXPECT_EQ(g_InputEventCount, 0);
}

TEST_F(JoystickInputTest, NothingStaysHeldOnceTheDevicesAreReleased) {
    TestSetJoystickButton(0, true);  // player 1's punch 1
    Key(kScanLeft, true);            // player 2's forward
    Frame();
    ASSERT_TRUE(InputActionDown(CtrlPunch1, 1));
    ASSERT_TRUE(InputActionDown(CtrlForward, 2));
    // The button and the key are still down when the devices go, so no release will ever arrive
    // and the shutdown itself must clear the state. TearDown calls InputShutdown again, so a
    // second call has to be harmless.
    InputShutdown();
    EXPECT_FALSE(InputActionDown(CtrlPunch1, 1));
    EXPECT_FALSE(InputActionDown(CtrlForward, 2));
    EXPECT_FALSE(InputJoyButtonDown(0));
    EXPECT_FALSE(InputKeyDown(kScanLeft));
    EXPECT_EQ(g_InputEventCount, 0);
    TestSetJoystickButton(0, false);
}
