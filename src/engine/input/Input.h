#pragma once
// Keyboard, mouse and joystick, polled once per frame; the players' bindings turn keys and
// joystick buttons into fighter controls and timed control events.
#include "platform/sys/Result.h"
#include "platform/window/Window.h"

#include <cstdint>

enum ControlCode : int32_t {
    CtrlNone = 0,
    CtrlJump = 1,
    CtrlDuck = 2,
    CtrlForward = 3,
    CtrlBack = 4,
    CtrlLeft = 5,
    CtrlRight = 6,
    CtrlBlock = 7,
    CtrlPunch1 = 8,
    CtrlPunch2 = 9,
    CtrlKick1 = 10,
    CtrlKick2 = 11,
    CtrlWeapon = 12,
};
constexpr int kControlsPerPlayer = 12;

// Binding slot (forward, back, jump, ...) to the player 1 control code.
extern const int32_t kSlotControlCode[12];

struct InputEvent {
    int32_t code = 0;
    uint32_t time = 0;
};

constexpr int kInputEventCapacity = 32;
constexpr int kTypedTextCapacity = 255;

extern uint8_t g_JoystickPresent;
extern int32_t g_InputEventCount;
extern char16_t g_TypedText[kTypedTextCapacity + 1];
extern int32_t g_MouseX, g_MouseY;
extern int32_t g_MouseDX, g_MouseDY;

HResult InputInit(WindowHandle window);
void InputShutdown();
void InputBuildActionMap();
HResult InputPoll();

InputEvent InputGetEvent(int index, int player);
bool InputActionPressed(int code, int player);
bool InputActionDown(int code, int player);
bool InputKeyPressed(int scan);
bool InputKeyDown(int scan);
bool InputMouseButtonPressed(int button);
bool InputMouseButtonDown(int button);
bool InputMouseButtonReleased(int button);
bool InputJoyButtonPressed(int index);
bool InputJoyButtonDown(int index);
int InputGetJoyButtonPressed();
int InputGetKeyPressed();
void InputPushEvent(int32_t code, uint32_t time);
// A typed character as Shift makes it on a United States keyboard.
char16_t InputShiftChar(char16_t c);

// The bindable keys, in the order InputGetKeyPressed tests them.
extern const uint8_t kBindableKeys[85];
