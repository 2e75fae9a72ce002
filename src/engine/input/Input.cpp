#include "engine/input/Input.h"

#include "Config.h"
#include "platform/sys/Sys.h"
#include "platform/window/InputDevices.h"

#include <cstring>

// The index is a slot on the controls screen's binding list, as in PlayerControls; the value is
// player 1's code.
const int32_t kSlotControlCode[12] = {CtrlForward, CtrlBack,  CtrlJump,   CtrlDuck,
                                      CtrlLeft,    CtrlRight, CtrlPunch1, CtrlPunch2,
                                      CtrlKick1,   CtrlKick2, CtrlWeapon, CtrlBlock};

// The scan codes that InputGetKeyPressed looks for. If two are pressed in the same frame, the one
// earlier in this list is returned.
const uint8_t kBindableKeys[85] = {
    16,  17, 18, 19,  20, 21, 22, 23,  24,  25,  30,  31,  32,  33,  34,  35,  36,
    37,  38, 44, 45,  46, 47, 48, 49,  50,  11,  2,   3,   4,   5,   6,   7,   8,
    9,   10, 78, 181, 55, 74, 82, 79,  80,  81,  75,  76,  77,  71,  72,  73,  179,
    156, 40, 14, 43,  58, 51, 83, 13,  41,  26,  27,  29,  157, 56,  184, 42,  54,
    12,  28, 53, 57,  39, 15, 52, 201, 209, 210, 199, 211, 207, 205, 203, 200, 208};

uint8_t g_JoystickPresent = 0;
int32_t g_InputEventCount = 0;
// The extra element holds the closing zero when the text is full. InputPoll does not empty the
// text, so a reader has to do so to start afresh.
char16_t g_TypedText[kTypedTextCapacity + 1] = {};
// Starts in the middle of a 1024 by 768 screen.
int32_t g_MouseX = 512, g_MouseY = 384;
int32_t g_MouseDX = 0, g_MouseDY = 0;

namespace {

// Twelve controls for each of two players, and entry 0, which stands for no control.
constexpr int kActionEntries = 25;
// Virtual buttons: 0 to 31 are real ones, 32 to 47 the two directions of eight axes, and 48 to 51
// the directions of the hat. The rest stay 0.
constexpr int kJoyButtons = 64;

bool g_devicesReady = false;
bool g_keyboardDevice = false;
bool g_mouseDevice = false;
bool g_joystickDevice = false;

int32_t g_keys[256], g_prevKeys[256];
int32_t g_actions[kActionEntries], g_prevActions[kActionEntries];
// From scan code to control code, with 0 for a key that is not bound; g_joyMap does the same for
// virtual buttons.
int32_t g_keyMap[256];
int32_t g_joyMap[kJoyButtons];
int32_t g_joy[kJoyButtons], g_prevJoy[kJoyButtons];
uint8_t g_mouseButtons[3], g_prevMouseButtons[3];
InputEvent g_events[kInputEventCapacity];

constexpr uint8_t kScanLeftShift = 42, kScanRightShift = 54;

}  // namespace

// Gives the shifted character of a US keyboard. Small letters a to z move down by 32, from 97 to
// 65 for a; a character outside both sets comes back unchanged.
char16_t InputShiftChar(char16_t c) {
    static const char16_t table[][2] = {
        {u'\'', u'"'}, {u',', u'<'}, {u'-', u'_'}, {u'.', u'>'}, {u'/', u'?'}, {u'0', u')'},
        {u'1', u'!'},  {u'2', u'@'}, {u'3', u'#'}, {u'4', u'$'}, {u'5', u'%'}, {u'6', u'^'},
        {u'7', u'&'},  {u'8', u'*'}, {u'9', u'('}, {u';', u':'}, {u'=', u'+'}, {u'[', u'{'},
        {u'\\', u'|'}, {u']', u'}'}, {u'`', u'~'}};
    for (const auto& pair : table)
        if (pair[0] == c) return pair[1];
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    return c;
}

namespace {

void AppendTyped(char16_t c) {
    size_t n = 0;
    while (n < kTypedTextCapacity && g_TypedText[n]) ++n;
    // Further characters are dropped once the text is full.
    if (n >= kTypedTextCapacity) return;
    g_TypedText[n] = c;
    g_TypedText[n + 1] = 0;
}

void PollMouse() {
    if (!g_mouseDevice) return;
    MouseDeviceState s;
    if (!MouseRead(s)) return;  // re-acquired next frame; the state stays as it was
    std::memcpy(g_prevMouseButtons, g_mouseButtons, sizeof g_mouseButtons);
    // The device reports a held button in the top bit of its byte.
    for (int b = 0; b < 3; ++b) g_mouseButtons[b] = (s.buttons[b] & 0x80) ? 1 : 0;
    // The raw movement, kept even when the pointer is stopped at the edge: from 1010 a step of 30
    // gives 1023, but g_MouseDX is still 30.
    g_MouseDX = s.dx;
    g_MouseDY = s.dy;
    g_MouseX += s.dx;
    if (g_MouseX < 0) g_MouseX = 0;
    if (g_MouseX > 1023) g_MouseX = 1023;
    g_MouseY += s.dy;
    if (g_MouseY < 0) g_MouseY = 0;
    if (g_MouseY > 767) g_MouseY = 767;
}

// Applies the buffered key events in order, so a key that goes down and up within one frame ends
// as released yet leaves its press in the queue.
void PollKeyboard() {
    if (!g_keyboardDevice) return;
    KeyDeviceEvent events[kKeyBufferSize];
    int n = KeyboardReadEvents(events, kKeyBufferSize);
    // Copied before the events are applied; afterwards old and new would be equal and no press
    // would show.
    std::memcpy(g_prevKeys, g_keys, sizeof g_keys);
    if (n < 0) {
        // The frame's events are lost; the keys and the controls they hold still follow the
        // keyboard, so that no lost release leaves a key held.
        for (int s = 0; s < 256; ++s) {
            g_keys[s] = KeyboardKeyHeld(s) ? 1 : 0;
            // No queue entry or typed character comes from this path, but InputActionPressed still
            // notices the change.
            if (g_keyMap[s] != 0) g_actions[g_keyMap[s]] = g_keys[s];
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        int s = events[i].scan;
        int32_t code = g_keyMap[s];
        if (events[i].pressed) {
            g_keys[s] = 1;
            if (code != 0) {
                g_actions[code] = 1;
                InputPushEvent(code, events[i].time);
            }
        } else {
            g_keys[s] = 0;
            if (code != 0) g_actions[code] = 0;
        }
    }
    // Read once the events are done, so the state of shift at the end of the batch holds for the
    // frame's characters.
    bool shift = g_keys[kScanLeftShift] || g_keys[kScanRightShift];
    for (int s = 1; s <= 250; ++s) {
        // Only keys that went down since the last poll type something; a held key does not repeat.
        if (!g_keys[s] || g_prevKeys[s]) continue;
        char16_t c = KeyboardScanToChar(s);
        if (!c) continue;
        if (shift) c = InputShiftChar(c);
        AppendTyped(c);
    }
}

// Rebuilds the virtual buttons from scratch and copies them onto the mapped controls. A player is
// bound to either the keyboard or the joystick, so this does not overwrite the controls of a
// keyboard player.
HResult PollJoystick() {
    if (!g_joystickDevice) return kOk;
    JoystickDeviceState s;
    if (!JoystickRead(s)) return kOk;  // re-acquired next frame
    std::memcpy(g_prevJoy, g_joy, sizeof g_joy);
    std::memset(g_joy, 0, sizeof g_joy);
    for (int b = 0; b < 32; ++b) g_joy[b] = (s.buttons[b] & 0x80) ? 1 : 0;
    const int32_t axes[8] = {s.x, s.y, s.z, s.rx, s.ry, s.rz, s.sliders[0], s.sliders[1]};
    for (int a = 0; a < 8; ++a) {
        // An axis counts as pushed only beyond 700 either way. At 850 the second axis sets button
        // 34, at -850 button 35, and in between neither.
        g_joy[32 + 2 * a] = axes[a] > 700;
        g_joy[33 + 2 * a] = axes[a] < -700;
    }
    uint32_t pov = s.pov[0];
    // The hat gives its angle in hundredths of a degree, clockwise from up. A diagonal holds two
    // buttons: 4500 sets 48 for up and 51 for right. A value that is not one of the eight
    // directions sets none.
    g_joy[48] = pov == 0 || pov == 4500 || pov == 31500;
    g_joy[49] = pov == 18000 || pov == 13500 || pov == 22500;
    g_joy[50] = pov == 27000 || pov == 22500 || pov == 31500;
    g_joy[51] = pov == 9000 || pov == 4500 || pov == 13500;
    // The joystick is read as a state without times, so its presses carry the time of this poll.
    uint32_t t = SysMilliseconds();
    for (int v = 0; v < kJoyButtons; ++v) {
        int32_t code = g_joyMap[v];
        g_actions[code] = g_joy[v];
        if (g_joy[v] && !g_prevJoy[v] && code != 0) InputPushEvent(code, t);
    }
    return kOk;
}

// Forgets what is held and queued. The key and joystick maps, the pointer position and the typed
// text are left as they are.
void ClearState() {
    std::memset(g_keys, 0, sizeof g_keys);
    std::memset(g_prevKeys, 0, sizeof g_prevKeys);
    std::memset(g_actions, 0, sizeof g_actions);
    std::memset(g_prevActions, 0, sizeof g_prevActions);
    std::memset(g_joy, 0, sizeof g_joy);
    std::memset(g_prevJoy, 0, sizeof g_prevJoy);
    std::memset(g_mouseButtons, 0, sizeof g_mouseButtons);
    std::memset(g_prevMouseButtons, 0, sizeof g_prevMouseButtons);
    for (InputEvent& e : g_events) e = {};
    g_InputEventCount = 0;
}

}  // namespace

HResult InputInit(WindowHandle window) {
    // Lets a second call start over with the devices released first.
    InputShutdown();
    ClearState();
    std::memset(g_keyMap, 0, sizeof g_keyMap);
    std::memset(g_joyMap, 0, sizeof g_joyMap);
    if (!window) return kFail;  // the devices need the window
    if (!InputDevicesInit(WindowNativeHandle(window))) return kFail;
    g_devicesReady = true;
    g_mouseDevice = MouseAvailable();
    // Mouse and keyboard are required, the joystick is optional. After a failure here
    // g_devicesReady is already set, so InputShutdown still releases the devices.
    if (!g_mouseDevice) return kFail;
    g_MouseX = 512;
    g_MouseY = 384;
    g_keyboardDevice = KeyboardAvailable();
    if (!g_keyboardDevice) return kFail;
    g_JoystickPresent = 0;
    if (JoystickOpen()) {
        g_joystickDevice = true;
        g_JoystickPresent = 1;
    }
    // Comes last, because the map depends on whether a joystick was found.
    InputBuildActionMap();
    return kOk;
}

void InputShutdown() {
    if (g_devicesReady) InputDevicesShutdown();
    g_devicesReady = false;
    g_mouseDevice = g_keyboardDevice = g_joystickDevice = false;
    g_JoystickPresent = 0;
    // With the devices gone nothing is held: a button down at release would stay pressed.
    ClearState();
}

void InputBuildActionMap() {
    std::memset(g_keyMap, 0, sizeof g_keyMap);
    std::memset(g_joyMap, 0, sizeof g_joyMap);
    for (int p = 0; p < 2; ++p) {
        const PlayerControls& pc = g_ControlSettings.player[p];
        bool keyboard = pc.controller == 0 || !g_JoystickPresent;
        for (int slot = 0; slot < kBindingSlots; ++slot) {
            int32_t code = kSlotControlCode[slot] + 12 * p;
            if (keyboard) {
                int32_t key = pc.keys[slot];
                if (key >= 0 && key <= 255) g_keyMap[key] = code;
            } else {
                int32_t button = pc.joyButtons[slot];
                if (button >= 0 && button <= 63) g_joyMap[button] = code;
            }
        }
    }
    // A key held now is released under the new map: the controls take what is held now, so
    // that none stays held by a key that no longer drives it.
    std::memset(g_actions, 0, sizeof g_actions);
    for (int v = 0; v < kJoyButtons; ++v)
        if (g_joyMap[v] != 0 && g_joy[v]) g_actions[g_joyMap[v]] = 1;
    for (int s = 0; s < 256; ++s)
        if (g_keyMap[s] != 0 && g_keys[s]) g_actions[g_keyMap[s]] = 1;
}

HResult InputPoll() {
    // Done once for both devices, as keyboard and joystick write to the same g_actions; a second
    // copy between them would hide the keyboard's presses.
    std::memcpy(g_prevActions, g_actions, sizeof g_actions);
    for (InputEvent& e : g_events) e = {};
    g_InputEventCount = 0;
    PollMouse();
    PollKeyboard();
    return PollJoystick();
}

// Returns an empty event for an entry of the other player instead of skipping it, so a reader
// should go through all g_InputEventCount indices. Player 2's codes come back as 1 to 12: a stored
// 15 is returned as 3. Player 0 gets the stored codes as they are.
InputEvent InputGetEvent(int index, int player) {
    if (index < 0 || index >= g_InputEventCount) return {};
    InputEvent e = g_events[index];
    switch (player) {
        case 0:
            return e;
        case 1:
            return (e.code >= 1 && e.code <= 12) ? e : InputEvent{};
        case 2:
            return e.code >= 13 ? InputEvent{e.code - 12, e.time} : InputEvent{};
        default:
            return {};
    }
}

// Brings a player's code to its place in g_actions: code 3 of player 2 is entry 15. Bad codes and
// player numbers give 0, which keeps the reads inside the array.
static int ActionIndex(int code, int player) {
    int index = 0;
    if (player == 0 || player == 1) index = code;
    if (player == 2) index = code + 12;
    return (index >= 0 && index < kActionEntries) ? index : 0;
}

// True for the one poll in which the control went down. A tap that starts and ends between two
// polls does not show here, only in the event queue.
bool InputActionPressed(int code, int player) {
    int i = ActionIndex(code, player);
    return g_actions[i] && !g_prevActions[i];
}

bool InputActionDown(int code, int player) {
    return g_actions[ActionIndex(code, player)] != 0;
}

bool InputKeyPressed(int scan) {
    if (scan < 0 || scan > 255) return false;
    return g_keys[scan] && !g_prevKeys[scan];
}

bool InputKeyDown(int scan) {
    return scan >= 0 && scan <= 255 && g_keys[scan];
}

bool InputMouseButtonPressed(int b) {
    return b >= 0 && b < 3 && g_mouseButtons[b] && !g_prevMouseButtons[b];
}
bool InputMouseButtonDown(int b) {
    return b >= 0 && b < 3 && g_mouseButtons[b];
}
bool InputMouseButtonReleased(int b) {
    return b >= 0 && b < 3 && !g_mouseButtons[b] && g_prevMouseButtons[b];
}

bool InputJoyButtonPressed(int v) {
    return v >= 0 && v < kJoyButtons && g_joy[v] && !g_prevJoy[v];
}
bool InputJoyButtonDown(int v) {
    return v >= 0 && v < kJoyButtons && g_joy[v];
}

// With several new presses the lowest number wins; -1 means there is none.
int InputGetJoyButtonPressed() {
    for (int v = 0; v < kJoyButtons; ++v)
        if (InputJoyButtonPressed(v)) return v;
    return -1;
}

int InputGetKeyPressed() {
    for (uint8_t k : kBindableKeys)
        if (InputKeyPressed(k)) return k;
    return -1;
}

void InputPushEvent(int32_t code, uint32_t time) {
    // When the queue is full the newest press is dropped and the earlier ones keep their order;
    // the state in g_actions is not affected.
    if (code == 0 || g_InputEventCount >= kInputEventCapacity) return;
    g_events[g_InputEventCount++] = {code, time};
}
