// The interactive controls driven by scripted frames: results, sounds and the input they hold.
#include "ui/MenuFixture.h"

#include "ui/Text.h"

namespace {

// Feeds keys, mouse and joystick input to one control per test and reads its result, sound and
// state after the frame. Pushed input takes effect in the next Frame, which first stops all menu
// sounds, so Playing tells what that frame started. The screen also replaces its results on every
// update. For both reasons a press whose result or sound matters is pushed by hand, while Tap,
// which runs the release frame too, serves where the lasting state is enough.
constexpr int kEscape = 1, kEnter = 28, kLeft = 203, kRight = 205, kBackspace = 14, kTab = 15;
constexpr int kA = 30, kTwo = 3, kLeftShift = 42, kRightCtrl = 157, kQ = 16;

using UIControls = MenuFixture;

TEST_F(UIControls, ButtonHoverAndActivation) {
    auto* button =
        screen->Add(new UIButton(0, 100, 100, 256, 100, u"Go", 0, 0, 256, 100, nullptr, 1, 1));
    screen->Show();
    Frame();
    EXPECT_EQ(screen->results[0], 0);
    MoveMouse(200, 150);
    // A button answers 0 when idle, 1 while hovered and 2 in the frame that activates it.
    EXPECT_EQ(screen->results[0], 1);
    EXPECT_EQ(Playing(), "over") << "hover began";
    Frame();
    EXPECT_EQ(screen->results[0], 1);
    // The hover sound belongs to the first hovered frame and is not repeated while the mouse
    // stays.
    EXPECT_EQ(Playing(), "");
    TestPushMouseButton(0, true);
    Frame();
    // The press activates, not the release, and the next frame falls back to plain hover.
    EXPECT_EQ(screen->results[0], 2);
    EXPECT_EQ(Playing(), "click1");
    TestPushMouseButton(0, false);
    Frame();
    EXPECT_EQ(screen->results[0], 1);

    // Keyboard focus with Enter, the mouse elsewhere and still: one activation, one click.
    MoveMouse(700, 600);
    // The focus is set directly, in place of arrow keys, and the mouse far off shows that Enter
    // works through the focus alone.
    g_FocusedControl = button;
    TestPushKey(kEnter, true);
    Frame();
    EXPECT_EQ(screen->results[0], 2);
    EXPECT_EQ(Playing(), "click1");
    TestPushKey(kEnter, false);
    Frame();
    EXPECT_EQ(screen->results[0], 1);
    EXPECT_EQ(Playing(), "");

    // A disabled button answers nothing.
    button->enabled = 0;
    TestPushKey(kEnter, true);
    Frame();
    EXPECT_EQ(screen->results[0], 0);
    TestPushKey(kEnter, false);
}

TEST_F(UIControls, CheckBoxInputsAlwaysClick) {
    auto* box = screen->Add(new UICheckBox(0, 100, 100, 300, 50, u"Shadows", 0, 1, 1));
    screen->Show();
    g_FocusedControl = box;
    // Uses up the hover sound, so that the steps below hear nothing but their own click.
    Frame();
    EXPECT_EQ(Playing(), "over");
    struct Step {
        int key;
        // The box starts unchecked. Left clears it and right sets it whatever the state was, while
        // Enter flips it, so the first left and the second right change nothing and still click.
        int checked;
    } steps[] = {{kLeft, 0}, {kRight, 1}, {kRight, 1}, {kEnter, 0}, {kEnter, 1}, {kLeft, 0}};
    for (const Step& s : steps) {
        TestPushKey(s.key, true);
        Frame();
        EXPECT_EQ(screen->results[0], s.checked) << s.key;
        EXPECT_EQ(Playing(), "click2") << "also when the state stays";
        TestPushKey(s.key, false);
        Frame();
    }
    MoveMouse(120, 120);
    Click();
    // The steps end unchecked, so one mouse click checks it.
    EXPECT_EQ(box->checked, 1);
}

TEST_F(UIControls, EditTypesEndsAndDeletes) {
    auto* edit = screen->Add(new UIEdit(0, 100, 100, u"", 1, 1));
    screen->Show();
    g_FocusedControl = edit;
    // The Enter that opens the editing must neither type anything nor close it again in its
    // release frame.
    Tap(kEnter);  // starts editing
    ASSERT_TRUE(edit->IsCaptured());
    EXPECT_EQ(edit->text->format, uint32_t(kUIFormatRight));

    TestPushKey(kA, true);
    Frame();
    // The result is 1 in a frame that changed the text and 0 in one that did not, as with Tab
    // below.
    EXPECT_EQ(screen->results[0], 1);
    EXPECT_EQ(Playing(), "Type");
    TestPushKey(kA, false);
    Frame();
    // Shift stays down across both taps, so A gives a capital and 2 gives "@".
    TestPushKey(kLeftShift, true);
    Tap(kA);
    Tap(kTwo);
    TestPushKey(kLeftShift, false);
    Frame();
    EXPECT_EQ(std::u16string(edit->GetText()), u"aA@");

    // Control characters are not text.
    TestPushKey(kTab, true);
    Frame();
    EXPECT_EQ(screen->results[0], 0);
    TestPushKey(kTab, false);
    EXPECT_EQ(std::u16string(edit->GetText()), u"aA@");

    Tap(kBackspace);
    EXPECT_EQ(std::u16string(edit->GetText()), u"aA");
    TestPushKey(kRightCtrl, true);
    // With the right Ctrl held, a single backspace removes both remaining letters.
    Tap(kBackspace);
    TestPushKey(kRightCtrl, false);
    EXPECT_EQ(std::u16string(edit->GetText()), u"");

    // Escape ends with 6 and keeps the focus free for the screen.
    TestPushKey(kEscape, true);
    Frame();
    EXPECT_EQ(screen->results[0], 6);
    EXPECT_FALSE(edit->IsCaptured());
    TestPushKey(kEscape, false);
    Frame();

    // A click elsewhere ends it with 2 and drops the focus.
    g_FocusedControl = edit;
    Tap(kEnter);
    ASSERT_TRUE(edit->IsCaptured());
    // Moving away does not end the editing. That takes the press, which is outside the control.
    MoveMouse(800, 700);
    TestPushMouseButton(0, true);
    Frame();
    EXPECT_EQ(screen->results[0], 2);
    EXPECT_EQ(g_FocusedControl, nullptr);
    TestPushMouseButton(0, false);
    Frame();
}

TEST_F(UIControls, EditStopsAtItsLengthAndKeepsSurrogatePairsWhole) {
    auto* edit = screen->Add(new UIEdit(0, 100, 100, u"x", 1, 1));
    screen->Show();
    edit->maxLength = 3;
    // The text is four UTF-16 units, as the last character is a surrogate pair. A cut at 3 would
    // leave half of it, so the result stops at 2.
    edit->SetText(u"ab\U0001F600");
    EXPECT_EQ(std::u16string(edit->GetText()), u"ab") << "the cut does not split the pair";
    edit->maxLength = 255;
    edit->SetText(u"ab\U0001F600");
    g_FocusedControl = edit;
    Tap(kEnter);
    // One backspace removes both units of the pair. The next ones take a unit each.
    Tap(kBackspace);
    EXPECT_EQ(std::u16string(edit->GetText()), u"ab");
    Tap(kBackspace);
    EXPECT_EQ(std::u16string(edit->GetText()), u"a");
    Tap(kBackspace);
    EXPECT_EQ(std::u16string(edit->GetText()), u"") << "one character left: empty";

    edit->maxLength = 2;
    // Editing is still open from the Enter above. The third and fourth letters find the text at
    // its limit and are dropped.
    for (int i = 0; i < 4; ++i) Tap(kA);
    EXPECT_EQ(std::u16string(edit->GetText()), u"aa");
}

TEST_F(UIControls, KeyBindingWaitsForAKeyAndEscapeKeepsTheOld) {
    auto* key = screen->Add(new UIKey(0, 100, 100, 300, u"Punch", 22, 0, 1, 1));
    screen->Show();
    Frame();
    EXPECT_EQ(std::u16string(key->keyName->GetText(-1)), u" U");
    g_FocusedControl = key;
    // The Enter that starts the wait is not taken as the new key: the control is still captured
    // after both frames.
    Tap(kEnter);
    ASSERT_TRUE(key->IsCaptured());
    EXPECT_EQ(std::u16string(key->keyName->GetText(-1)), u" ??? ");
    Tap(kEscape);
    EXPECT_FALSE(key->IsCaptured());
    // Escape is not bound but ends the wait, and the control goes on reporting the old binding.
    EXPECT_EQ(screen->results[0], 22);

    g_FocusedControl = key;
    Tap(kEnter);
    // Pressed by hand to catch the new binding and its click in the frame where the key arrives.
    TestPushKey(kQ, true);
    Frame();
    EXPECT_EQ(screen->results[0], kQ);
    EXPECT_EQ(Playing(), "click2");
    EXPECT_EQ(std::u16string(key->keyName->GetText(-1)), u" Q");
    TestPushKey(kQ, false);
    Frame();
}

TEST_F(UIControls, JoystickBindingTakesTheFirstButtonOrDirection) {
    if (!TestAttachVirtualJoystick()) GTEST_SKIP() << "no virtual joystick";
    // SetUp initialised the input before this joystick was attached, so it runs again to find it.
    InputInit(window);
    auto* key = screen->Add(new UIKey(0, 100, 100, 300, u"Kick", -1, 1, 1, 1));
    screen->Show();
    g_FocusedControl = key;
    Tap(kEnter);
    ASSERT_TRUE(key->IsCaptured());
    TestSetJoystickButton(4, true);
    Frame();
    TestSetJoystickButton(4, false);
    // Bindings count buttons from 0 and the names count from 1, so button 4 shows as JOY_BUTTON5.
    EXPECT_EQ(key->binding, 4);
    // The shown name is read one frame after the binding changed.
    Frame();
    EXPECT_EQ(std::u16string(key->keyName->GetText(-1)), GetKeyText(u"JOY_BUTTON5", nullptr));
    TestDetachVirtualJoystick();
}

TEST(UIKeyName, NamesFollowTheTables) {
    // Device 0 is the keyboard and 1 the joystick. Axes take two numbers each from 32 on, plus
    // before minus: 35 is 32 + 2 + 1, the minus side of axis 2, and 47 the minus side of axis 8.
    // Number 52 lies past the last direction, and like -1 and Escape it gets the dashes.
    struct Case {
        int binding, device;
        const char16_t* key;  // a KEY text, or null for a literal
        const char16_t* literal;
    } cases[] = {{16, 0, nullptr, u" Q"},          {11, 0, nullptr, u" 0"},
                 {43, 0, nullptr, u" \\"},         {53, 0, nullptr, u" /"},
                 {57, 0, u"KEY_SPACE", nullptr},   {181, 0, u"KEY_NUMPAD/", nullptr},
                 {211, 0, u"KEY_DELETE", nullptr}, {1, 0, nullptr, u" ---"},
                 {-1, 0, nullptr, u" ---"},        {0, 1, u"JOY_BUTTON1", nullptr},
                 {32, 1, u"JOY_AXIS1_P", nullptr}, {35, 1, u"JOY_AXIS2_M", nullptr},
                 {47, 1, u"JOY_AXIS8_M", nullptr}, {51, 1, u"JOY_PADD_RIGHT", nullptr},
                 {52, 1, nullptr, u" ---"}};
    for (const Case& c : cases) {
        // Named keys are compared with the language text, so the wording may change. Literals
        // start with a blank, as UIKeyName returns them.
        const std::u16string want = c.key ? std::u16string(GetKeyText(c.key, nullptr)) : c.literal;
        EXPECT_EQ(UIKeyName(c.binding, c.device), want) << c.binding << "/" << c.device;
    }
}

TEST_F(UIControls, OptionStepsByItsEndsAndStopsAtTheLastItem) {
    auto* option = screen->Add(new UIOption(0, 100, 100, 1, 1));
    for (const char16_t* s : {u"low", u"mid", u"high"}) option->AddItem(s, -1);
    option->list->SetIndex(0);
    screen->Show();
    MoveMouse(110, 120);  // the left end
    Click();
    // The left end at the first item does not wrap round to the last.
    EXPECT_EQ(option->list->selected, 0);
    MoveMouse(340, 120);  // the right end
    TestPushMouseButton(0, true);
    Frame();
    EXPECT_EQ(screen->results[0], 1);
    EXPECT_EQ(Playing(), "click2");
    TestPushMouseButton(0, false);
    Frame();
    // The click moved the choice to 1, so three steps right would pass the end. It stops at 2.
    for (int i = 0; i < 3; ++i) Tap(kRight);
    EXPECT_EQ(option->list->selected, 2);
    // Lets the shown value catch up with the list before it is read.
    Frame();
    EXPECT_EQ(std::u16string(option->value->GetText(-1)), u"high");
}

TEST_F(UIControls, SliderStepsAndDragsWithinItsRange) {
    auto* slider = screen->Add(new UISlider(0, 100, 100, 0, 100, 90, 10, 1, 1));
    screen->Show();
    // The mouse rests on the slider, so the arrow keys reach it without the focus being set.
    MoveMouse(250, 120);
    Tap(kRight);
    // One step of 10 takes 90 to the upper end, where the next step right has no effect.
    EXPECT_EQ(slider->value, 100);
    Tap(kRight);
    EXPECT_EQ(slider->value, 100);
    Tap(kLeft);
    EXPECT_EQ(slider->value, 90);

    TestPushMouseButton(0, true);
    Frame();
    EXPECT_TRUE(slider->IsCaptured());
    // The captured slider follows the mouse even outside its own height, and the value is held at
    // 0.
    MoveMouse(20, 400);  // far past the left end, off the slider
    EXPECT_EQ(slider->value, 0);
    MoveMouse(1000, 120);
    EXPECT_EQ(slider->value, 100);
    TestPushMouseButton(0, false);
    Frame();
    EXPECT_FALSE(slider->IsCaptured());
    // Searched for rather than compared, since another menu sound may play in the same frame.
    EXPECT_NE(Playing().find("click2"), std::string::npos) << Playing();
    // The thumb sits over the value.
    EXPECT_FLOAT_EQ(slider->thumb->x, 1.0f * (300 - 40) + 100 - 5);
}

}  // namespace
