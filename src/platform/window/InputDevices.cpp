/*
 * Turns SDL input into the DirectInput-style state that the input layer reads at its own pace. Key
 * and mouse events come in through InputDevicesRouteEvent, which buffers key changes and sums
 * mouse movement until KeyboardReadEvents and MouseRead take them out. The joystick is polled
 * instead: JoystickOpen picks a device and JoystickRead asks SDL for its state at that moment. The
 * state lives in file-level variables without a lock, so routing and reading must not overlap on
 * different threads. Keys are buffered and the mouse can be read only after InputDevicesInit.
 */
#include "platform/window/InputDevices.h"

#include "platform/sys/Sys.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {

// One key under both numberings. Both lookups scan the table from the top, so where a scan code
// stands twice the first row wins on the way back: 43 gives SDL_SCANCODE_BACKSLASH, while
// SDL_SCANCODE_NONUSHASH still maps to 43.
struct ScanPair {
    SDL_Scancode sdl;
    uint8_t scan;
};

// SDL scancodes to the DirectInput scan codes the game stores in its bindings.
constexpr ScanPair kScanTable[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_NONUSHASH, 43},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100},
    {SDL_SCANCODE_F14, 101},
    {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_KP_EQUALS, 141},
    {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_KP_COMMA, 179},
    {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
};

KeyDeviceEvent g_keyBuffer[kKeyBufferSize];
int g_keyCount = 0;
bool g_keyOverflow = false;
bool g_keyHeld[256] = {};

int32_t g_mouseDx = 0, g_mouseDy = 0, g_mouseDz = 0;
// Left, right, middle and first extra button, 0x80 while down and 0 otherwise, as DirectInput
// marks them.
uint8_t g_mouseButtons[4] = {0, 0, 0, 0};
bool g_mouseReady = false;
bool g_keyboardReady = false;

SDL_Joystick* g_joystick = nullptr;
int g_virtualJoystickIndex = -1;

// The held state is updated before the check for room, so a release that no longer fits in the
// buffer still clears the key and KeyboardKeyHeld does not show it stuck down. With 16 events
// waiting, the 17th is dropped and only raises the overflow flag.
void PushKeyEvent(int scan, bool pressed) {
    g_keyHeld[scan] = pressed;
    if (g_keyCount >= kKeyBufferSize) {
        g_keyOverflow = true;
        return;
    }
    g_keyBuffer[g_keyCount++] = {static_cast<uint8_t>(scan), pressed, SysMilliseconds()};
}

// The value is widened before the multiplication because the product can reach 32767000. The
// division truncates towards zero: 16384 gives 16384000 / 32767 = 500, and -32768 lands on -1000.
int32_t ScaleAxis(int16_t v) {
    int32_t scaled = static_cast<int32_t>(v) * 1000 / 32767;
    return std::clamp(scaled, -1000, 1000);
}

// Angles run clockwise from up in hundredths of a degree, so right is 9000. A centred hat, or a
// mask not listed, gives 0xFFFFFFFF, since 0 already means up.
uint32_t HatToPov(uint8_t hat) {
    switch (hat) {
        case SDL_HAT_UP:
            return 0;
        case SDL_HAT_RIGHTUP:
            return 4500;
        case SDL_HAT_RIGHT:
            return 9000;
        case SDL_HAT_RIGHTDOWN:
            return 13500;
        case SDL_HAT_DOWN:
            return 18000;
        case SDL_HAT_LEFTDOWN:
            return 22500;
        case SDL_HAT_LEFT:
            return 27000;
        case SDL_HAT_LEFTUP:
            return 31500;
        default:
            return 0xFFFFFFFFu;
    }
}

}  // namespace

int ScanFromSdlScancode(int sdlScancode) {
    for (const ScanPair& p : kScanTable)
        if (p.sdl == sdlScancode) return p.scan;
    return 0;
}

int SdlScancodeFromScan(int scan) {
    for (const ScanPair& p : kScanTable)
        if (p.scan == scan) return p.sdl;
    return SDL_SCANCODE_UNKNOWN;
}

// Clears the state first, so that keys, movement or an overflow left from an earlier session do
// not show up in the first read.
bool InputDevicesInit(void* window) {
    g_keyCount = 0;
    g_keyOverflow = false;
    std::memset(g_keyHeld, 0, sizeof g_keyHeld);
    g_mouseDx = g_mouseDy = g_mouseDz = 0;
    std::memset(g_mouseButtons, 0, sizeof g_mouseButtons);
    g_keyboardReady = true;
    g_mouseReady = true;
    if (window) SDL_SetRelativeMouseMode(SDL_TRUE);
    return true;
}

void InputDevicesShutdown() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(SDL_FALSE);
    g_keyboardReady = false;
    g_mouseReady = false;
    JoystickClose();
}

bool KeyboardAvailable() {
    return g_keyboardReady;
}
bool MouseAvailable() {
    return g_mouseReady;
}

bool KeyboardKeyHeld(int scan) {
    return scan >= 0 && scan < 256 && g_keyHeld[scan];
}

int KeyboardReadEvents(KeyDeviceEvent* out, int max) {
    // An overflow discards the whole buffer, since the run of events has a gap. The caller gets -1
    // once and can still ask KeyboardKeyHeld for the current state; the next read starts from an
    // empty buffer.
    if (g_keyOverflow) {
        g_keyOverflow = false;
        g_keyCount = 0;
        return -1;
    }
    int n = std::min(max, g_keyCount);
    std::copy(g_keyBuffer, g_keyBuffer + n, out);
    // Moves the unread events to the front in their order, which a forward copy can do because it
    // fills the lower places first. With 10 events waiting and max 4, 4 go out, 6 move down and
    // g_keyCount becomes 6.
    std::copy(g_keyBuffer + n, g_keyBuffer + g_keyCount, g_keyBuffer);
    g_keyCount -= n;
    return n;
}

bool MouseRead(MouseDeviceState& out) {
    if (!g_mouseReady) return false;
    out.dx = g_mouseDx;
    out.dy = g_mouseDy;
    out.dz = g_mouseDz;
    std::memcpy(out.buttons, g_mouseButtons, sizeof out.buttons);
    // Only the movement is used up by a read. The buttons are state, so one held down is reported
    // again by later reads until its release is routed.
    g_mouseDx = g_mouseDy = g_mouseDz = 0;
    return true;
}

bool JoystickOpen() {
    JoystickClose();
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return false;
    SDL_JoystickUpdate();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        g_joystick = SDL_JoystickOpen(i);
        if (g_joystick) return true;
    }
    return false;
}

void JoystickClose() {
    if (g_joystick) SDL_JoystickClose(g_joystick);
    g_joystick = nullptr;
}

bool JoystickIsOpen() {
    return g_joystick != nullptr;
}

bool JoystickRead(JoystickDeviceState& out) {
    if (!g_joystick) return false;
    SDL_JoystickUpdate();
    // An unplugged joystick fails the read but keeps its handle: JoystickIsOpen stays true until
    // JoystickClose or another JoystickOpen.
    if (!SDL_JoystickGetAttached(g_joystick)) return false;
    out = JoystickDeviceState{};
    int axes = SDL_JoystickNumAxes(g_joystick);
    // SDL only numbers the axes, so their order decides where they go: axis 0 to x, axis 3 to rx,
    // axes 6 and 7 to the sliders. Axes past the eighth are ignored, and those the device lacks
    // stay 0.
    int32_t* targets[8] = {&out.x,  &out.y,  &out.z,          &out.rx,
                           &out.ry, &out.rz, &out.sliders[0], &out.sliders[1]};
    for (int a = 0; a < axes && a < 8; ++a)
        *targets[a] = ScaleAxis(SDL_JoystickGetAxis(g_joystick, a));
    int hats = std::min(SDL_JoystickNumHats(g_joystick), 4);
    for (int h = 0; h < hats; ++h) out.pov[h] = HatToPov(SDL_JoystickGetHat(g_joystick, h));
    int buttons = std::min(SDL_JoystickNumButtons(g_joystick), 32);
    for (int b = 0; b < buttons; ++b)
        out.buttons[b] = SDL_JoystickGetButton(g_joystick, b) ? 0x80 : 0;
    return true;
}

char16_t KeyboardScanToChar(int scan) {
    // Goes back to the SDL scancode because SDL looks up the keyboard layout by its own numbering.
    // Scan 16 is the Q position, which gives u'a' on a French layout.
    int sdl = SdlScancodeFromScan(scan);
    if (sdl == SDL_SCANCODE_UNKNOWN) return 0;
    SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sdl));
    SDL_Keymod mod = SDL_GetModState();
    // The numeric pad types its operators always, its digits and point with Num Lock on.
    switch (key) {
        case SDLK_KP_DIVIDE:
            return u'/';
        case SDLK_KP_MULTIPLY:
            return u'*';
        case SDLK_KP_MINUS:
            return u'-';
        case SDLK_KP_PLUS:
            return u'+';
        case SDLK_KP_ENTER:
            return u'\r';
        default:
            break;
    }
    if (key >= SDLK_KP_1 && key <= SDLK_KP_0) {
        if (!(mod & KMOD_NUM)) return 0;
        // SDL numbers the pad keys 1 to 9 and then 0, so 0 needs its own case; pad 5 is u'1' + 4,
        // which is u'5'.
        return key == SDLK_KP_0 ? u'0' : static_cast<char16_t>(u'1' + (key - SDLK_KP_1));
    }
    if (key == SDLK_KP_PERIOD) return (mod & KMOD_NUM) ? u'.' : 0;
    // Keycodes without the scancode mask are the characters the key types.
    if (key <= 0 || (key & SDLK_SCANCODE_MASK) || key == SDLK_DELETE || key > 0xFFFF) return 0;
    char16_t c = static_cast<char16_t>(key);
    // Caps Lock raises only the letters a to z: u'a' is 97 and becomes 65, u'A'. Shift is not
    // looked at.
    if ((mod & KMOD_CAPS) && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return c;
}

bool InputDevicesRouteEvent(const void* ev) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is claimed but not stored, so the buffer holds only real changes of a
            // key.
            if (e.key.repeat) return true;
            int scan = ScanFromSdlScancode(e.key.keysym.scancode);
            if (scan && g_keyboardReady) PushKeyEvent(scan, e.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_MOUSEMOTION:
            g_mouseDx += e.motion.xrel;
            g_mouseDy += e.motion.yrel;
            return true;
        case SDL_MOUSEWHEEL:
            g_mouseDz += e.wheel.y * 120;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL numbers the buttons left, middle, right, while the slots run left, right,
            // middle, so each is matched by name. Other buttons keep -1 and change nothing.
            int index = -1;
            if (e.button.button == SDL_BUTTON_LEFT) index = 0;
            if (e.button.button == SDL_BUTTON_RIGHT) index = 1;
            if (e.button.button == SDL_BUTTON_MIDDLE) index = 2;
            if (e.button.button == SDL_BUTTON_X1) index = 3;
            if (index >= 0) g_mouseButtons[index] = e.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
            return true;
        }
        // Nothing is stored for these. JoystickRead polls the device, so its events are not
        // needed; returning true makes MsgPeek pass over them.
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_JOYAXISMOTION:
        case SDL_JOYBALLMOTION:
        case SDL_JOYHATMOTION:
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
            return true;
        default:
            return false;
    }
}

// Goes through SDL's queue, so the key shows up only after MsgPeek has taken the event and routed
// it. SDL_zero leaves repeat at 0, without which the router would ignore the key.
void TestPushKey(int scan, bool pressed) {
    SDL_Event e;
    SDL_zero(e);
    e.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(SdlScancodeFromScan(scan));
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    SDL_PushEvent(&e);
}

void TestPushMouseMotion(int dx, int dy) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
}

void TestPushMouseButton(int button, bool pressed) {
    SDL_Event e;
    SDL_zero(e);
    e.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    const uint8_t sdlButtons[3] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    e.button.button = sdlButtons[button % 3];
    e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

// Attaching does not open the device: JoystickOpen must follow before the setters below have a
// joystick to act on.
bool TestAttachVirtualJoystick() {
    if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    g_virtualJoystickIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 8, 32, 1);
    return g_virtualJoystickIndex >= 0;
}

void TestDetachVirtualJoystick() {
    JoystickClose();
    if (g_virtualJoystickIndex >= 0) SDL_JoystickDetachVirtual(g_virtualJoystickIndex);
    g_virtualJoystickIndex = -1;
}

void TestSetJoystickAxis(int axis, int16_t value) {
    if (g_joystick) SDL_JoystickSetVirtualAxis(g_joystick, axis, value);
}

void TestSetJoystickButton(int button, bool pressed) {
    if (g_joystick) SDL_JoystickSetVirtualButton(g_joystick, button, pressed ? 1 : 0);
}

void TestSetJoystickHat(uint8_t mask) {
    if (g_joystick) SDL_JoystickSetVirtualHat(g_joystick, 0, mask);
}

void TestSetKeyboardLocks(bool capsLock, bool numLock) {
    // Only the two lock bits are replaced; Shift and the other modifiers stay. KeyboardScanToChar
    // reads the same state.
    int mod = SDL_GetModState() & ~(KMOD_CAPS | KMOD_NUM);
    if (capsLock) mod |= KMOD_CAPS;
    if (numLock) mod |= KMOD_NUM;
    SDL_SetModState(static_cast<SDL_Keymod>(mod));
}
