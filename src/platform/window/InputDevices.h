#pragma once
// The keyboard, mouse and joystick as the input layer reads them: buffered key events in
// DirectInput scan codes with millisecond time stamps, the mouse's movement since the last
// read, and the first joystick's state with axes in -1000..1000.
#include <cstdint>

struct KeyDeviceEvent {
    uint8_t scan = 0;
    bool pressed = false;
    uint32_t time = 0;
};

constexpr int kKeyBufferSize = 16;

// Reads up to max buffered events. Returns the count, or -1 when the buffer overflowed since
// the last read (the events are then lost, as the input layer expects).
int KeyboardReadEvents(KeyDeviceEvent* out, int max);
// Whether the key is down after every event delivered so far, overflowed ones included.
bool KeyboardKeyHeld(int scan);
bool KeyboardAvailable();

struct MouseDeviceState {
    int32_t dx = 0, dy = 0, dz = 0;
    uint8_t buttons[4] = {0, 0, 0, 0};
};
bool MouseAvailable();
// Movement since the previous read, and the buttons now.
bool MouseRead(MouseDeviceState& out);

struct JoystickDeviceState {
    int32_t x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0;
    int32_t sliders[2] = {0, 0};
    uint32_t pov[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                       0xFFFFFFFFu};  // hundredths of a degree
    uint8_t buttons[32] = {};
};
// Opens the first attached joystick; false when there is none.
bool JoystickOpen();
void JoystickClose();
bool JoystickIsOpen();
bool JoystickRead(JoystickDeviceState& out);

// Sets the devices up for the window (relative mouse motion); false without a window.
bool InputDevicesInit(void* window);
void InputDevicesShutdown();

// The character a DirectInput scan code types in the current keyboard layout, unshifted;
// 0 when it types none.
char16_t KeyboardScanToChar(int scan);

// Scan-code tables, exposed for the tests.
int ScanFromSdlScancode(int sdlScancode);
int SdlScancodeFromScan(int scan);

// For tests: input as the window would deliver it, without a real device.
void TestPushKey(int scan, bool pressed);
void TestPushMouseMotion(int dx, int dy);
void TestPushMouseButton(int button, bool pressed);
// A virtual joystick with 8 axes, 32 buttons and a hat; returns false when SDL refuses.
bool TestAttachVirtualJoystick();
void TestDetachVirtualJoystick();
void TestSetJoystickAxis(int axis, int16_t value);
void TestSetJoystickButton(int button, bool pressed);
void TestSetJoystickHat(uint8_t sdlHatMask);
void TestSetKeyboardLocks(bool capsLock, bool numLock);

// Called by the message pump for every SDL event; true when the event was input.
bool InputDevicesRouteEvent(const void* sdlEvent);
