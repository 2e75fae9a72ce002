/*
 * Implements the menus' interactive controls, each built from a root and sub-controls that it
 * creates, owns and deletes. A control's Update refreshes hover and mouse state, acts on a click
 * or on g_MenuInput while hovered, and reports through its return value: an event code for buttons
 * and edit fields, the current value for the others. Edit fields, key bindings and sliders set
 * captured while they hold the input, which also stops UIMenu::Update from moving the focus. Draw
 * places and draws the parts from the state that Update left.
 */
#include "ui/UIControls.h"

#include "engine/input/Input.h"
#include "engine/sound/GameAudio.h"
#include "engine/sound/Sfx.h"
#include "Common.h"
#include "platform/window/InputDevices.h"
#include "ui/Text.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

// Count the controls made so far, so that neighbours of one kind get different looks from the
// shared texture.
int32_t g_CheckBoxLook = 0, g_EditLook = 0, g_OptionLook = 0, g_SliderLook = 1;

namespace {

constexpr int kScanBackspace = 14, kScanEnter = 28, kScanRightCtrl = 157;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

int NextLook(int32_t& counter) {
    // Cycles 0, 1, 2 in order of creation. A slider takes two values, so from the start value 1
    // the first gets track 1 and thumb 2, the second track 0 and thumb 1.
    return counter++ % 3;
}

// Sub-controls belong to their control; the owner's flags decide for them.
template <class T>
T* Owned(UIControl* owner, T* child) {
    child->owner = owner;
    return child;
}

bool Active(const UIControl* c) {
    return c->IsEnabled() && c->IsVisible();
}

void OverSound(const UIControl* c) {
    if (c->hoverBegan) PlayMenuSound(g_MenuSounds.over);
}

// The common start of a control's frame: nothing when its root is off; else the hover and
// mouse state of the control and its parts, and "over" when the hover begins.
bool BeginUpdate(UIControl* c, std::initializer_list<UIControl*> parts) {
    if (!Active(c)) return false;
    // The qualified call runs the base step alone; a virtual call would come back to the derived
    // Update that called this and never end.
    c->UIControl::Update();
    for (UIControl* p : parts) p->Update();
    OverSound(c);
    return true;
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

// The longest head of s of at most n units that does not end inside a surrogate pair.
size_t CutLength(const std::u16string& s, size_t n) {
    if (s.size() <= n) return s.size();
    // A cut between the two halves of a pair would leave a lone surrogate. With n = 3, a high half
    // at s[2] and its low half at s[3], the result is 2.
    if (n > 0 && IsHighSurrogate(s[n - 1]) && IsLowSurrogate(s[n])) return n - 1;
    return n;
}

}  // namespace

void PlayMenuSound(CSfx* sound) {
    // A null sound is allowed and stays silent.
    if (sound) sound->Play(false);
}

// ---------------------------------------------------------------------------------------

UIButton::UIButton(float rotation, float x, float y, float width, float height,
                   const char16_t* text, float srcX, float srcY, float srcWidth, float srcHeight,
                   UITexture* texture, uint8_t enabled, uint8_t visible)
    : UIImage(rotation, x, y, width, height, srcX, srcY, srcWidth, srcHeight, texture, enabled,
              visible, 1),
      label(Owned(this, new UIText(rotation, x, y, width, height, text, 1.5f,
                                   kUIFormatCenter | kUIFormatVCenter, 1))) {}

UIButton::~UIButton() {
    delete label;
}

// Returns 0 when off or not hovered, 1 while hovered and 2 on the frame it is pressed. A press
// returns before OverSound, so a frame that both begins the hover and presses plays the click
// alone.
int UIButton::Update() {
    if (!Active(this)) return 0;
    UIControl::Update();
    label->Update();
    if (!hovered) return 0;
    if (mousePressed || g_MenuInput == MenuInputAccept) {
        PlayMenuSound(g_MenuSounds.click1);
        return 2;
    }
    OverSound(this);
    return 1;
}

void UIButton::Draw() {
    if (!IsVisible()) return;
    UIImage::Draw();
    // Draws the label twice: first a black copy moved by shadowOffset, then the real one over it.
    // The copy borrows the label's and the button's own fields, so each one changed here must be
    // put back before the second draw.
    if (label->colour == kWhite || label->shadowOffset > 0) {
        const float lx = label->x, ly = label->y;
        const uint32_t colour = label->colour;
        const uint8_t wasEnabled = enabled;
        label->x += label->shadowOffset;
        label->y += label->shadowOffset;
        label->colour = 0xFF000000u;
        label->noHoverColour = 1;
        // The label takes its enabled state from the button, and a disabled text would be dimmed;
        // the shadow should be plain black either way.
        enabled = 1;
        label->Draw();
        label->x = lx;
        label->y = ly;
        label->colour = colour;
        label->noHoverColour = 0;
        enabled = wasEnabled;
    }
    label->Draw();
}

void UIButton::SetTextColor(uint32_t colour) {
    label->colour = colour;
    // White text gets a shadow 5 units right and down. For other colours the offset is 0, so Draw
    // skips the black pass.
    label->shadowOffset = colour == kWhite ? 5.0f : 0.0f;
}

// ---------------------------------------------------------------------------------------

UICheckBox::UICheckBox(float rotation, float x, float y, float width, float height,
                       const char16_t* text, uint8_t checked, uint8_t enabled, uint8_t visible)
    : UIControl(rotation, x, y, width, height, enabled, visible, 1),
      checked(checked),
      label(Owned(this, new UIText(rotation, x + 50, y, width - 50, height, text, 0.6f,
                                   kUIFormatVCenter, 1))),
      box(nullptr) {
    // Comes before g_UIControlsTexture is read for the box, which is why the box is made here and
    // not in the initialiser list.
    UIImage::CreateSharedResources();
    const float look = float(NextLook(g_CheckBoxLook));
    box = Owned(this, new UIImage(rotation, x, y, 50, 50, 0, look * 50, 50, 50, g_UIControlsTexture,
                                  enabled, visible, 1));
}

UICheckBox::~UICheckBox() {
    delete label;
    delete box;
}

// Returns the state, 0 or 1, also when the control is off. A click or Accept toggles it, while
// Left and Right set a fixed state, so pressing one of them again does not flip it back.
int UICheckBox::Update() {
    if (!BeginUpdate(this, {label, box})) return checked;
    if (hovered) {
        bool changed = true;
        if (mousePressed || g_MenuInput == MenuInputAccept)
            checked = checked ? 0 : 1;
        else if (g_MenuInput == MenuInputLeft)
            checked = 0;
        else if (g_MenuInput == MenuInputRight)
            checked = 1;
        else
            changed = false;
        if (changed) PlayMenuSound(g_MenuSounds.click2);
    }
    return checked;
}

void UICheckBox::Draw() {
    if (!IsVisible()) return;
    Tick();
    label->Tick();
    box->Tick();
    // The ticked picture lies 50 texels to the right of the empty one in the same row.
    box->offsetX = float(checked) * 50;
    box->Draw();
    label->Draw();
}

// ---------------------------------------------------------------------------------------

UIEdit::UIEdit(float rotation, float x, float y, const char16_t* initial, uint8_t enabled,
               uint8_t visible)
    : UIImage(rotation, x, y, 200, 40, 150, 0, 200, 50, nullptr, enabled, visible, 1),
      text(Owned(
          this, new UIText(rotation, x + 15, y + 5, 170, 40, initial, 0.6f, kUIFormatVCenter, 1))) {
    srcY = float(NextLook(g_EditLook)) * 50;
    // Set here and not passed to UIImage, because an argument would be read before the base
    // constructor has run.
    texture = g_UIControlsTexture;
    if (initial) SetText(initial);
}

UIEdit::~UIEdit() {
    delete text;
}

const char16_t* UIEdit::GetText() const {
    return text->GetText(-1);
}

void UIEdit::SetText(const char16_t* s) {
    if (!s) {
        text->SetText(nullptr, -1);
        return;
    }
    std::u16string t(s);
    // maxLength counts UTF-16 units, so a character outside the basic plane takes two.
    t.resize(CutLength(t, maxLength));
    text->SetText(t.c_str(), -1);
}

// Returns 0 for nothing to report, 1 when the text changed, 2 when editing ended by a click
// elsewhere or after the hover was lost, 5 when Accept ended it and 6 for Back. captured marks the
// field as being edited; the text changes with each key, so Back does not restore the old one.
int UIEdit::Update() {
    if (!BeginUpdate(this, {text})) return 0;
    // Remembers the state from before this frame's input, so that the click or Accept that opens
    // the field is not also taken as the one that closes it.
    const bool editing = captured != 0;
    int result = 0;
    if (hovered && !editing) {
        if (mousePressed || g_MenuInput == MenuInputAccept) {
            captured = 1;
            PlayMenuSound(g_MenuSounds.click2);
        }
    } else if (hovered) {
        if (g_MenuInput == MenuInputAccept || g_MenuInput == MenuInputBack) {
            captured = 0;
            PlayMenuSound(g_MenuSounds.click2);
            text->format = 0;
            return g_MenuInput == MenuInputAccept ? 5 : 6;
        }
        // The field still counts as hovered while it is edited, so the pointer is tested again
        // here. Hover and focus are dropped by hand to let the click's target take them.
        if (mousePressed && !HitTest()) {
            captured = 0;
            hovered = 0;
            g_FocusedControl = nullptr;
            text->format = 0;
            return 2;
        }
    } else if (mousePressed || g_MenuInput == MenuInputAccept || g_MenuInput == MenuInputBack) {
        captured = 0;
        PlayMenuSound(g_MenuSounds.click2);
        if (editing) result = 2;
    }
    if (!captured || !enabled || !visible) {
        text->format = 0;
        return result;
    }
    // Right-aligned while typing, so the end of a long text stays in view; the paths that end
    // editing set the format back to 0.
    text->format = kUIFormatRight;
    // The Enter that opened the field in this same frame gets here too and must not be handled as
    // typing.
    if (InputKeyPressed(kScanEnter)) return 0;
    std::u16string s = text->GetText(-1) ? text->GetText(-1) : u"";
    if (InputKeyPressed(kScanBackspace)) {
        // Removes the last character, or both halves of a surrogate pair: for one letter and a
        // pair, size 3, keep goes from 2 to 1. The size test keeps an empty text from wrapping
        // below zero.
        size_t keep = s.size() >= 2 ? s.size() - 1 : 0;
        if (keep > 0 && IsLowSurrogate(s[keep]) && IsHighSurrogate(s[keep - 1])) --keep;
        // Right Ctrl with Backspace clears the whole text.
        if (InputKeyDown(kScanRightCtrl)) keep = 0;
        s.resize(keep);
        text->SetText(s.c_str(), -1);
        PlayMenuSound(g_MenuSounds.type);
        return 1;
    }
    const bool shift = InputKeyDown(42) || InputKeyDown(54);
    // Takes at most one character a frame: the lowest scan code newly pressed wins and the loop
    // returns.
    for (int scan = 1; scan <= 250; ++scan) {
        if (!InputKeyPressed(scan)) continue;
        char16_t c = KeyboardScanToChar(scan);
        // Control characters (Tab, Escape) are not text.
        if (c < 0x20 || c == 0x7F) continue;
        if (shift) c = InputShiftChar(c);
        // A full field ignores the key without a sound; Backspace was handled above and still
        // works.
        if (s.size() + 1 > maxLength) return 0;
        s.push_back(c);
        text->SetText(s.c_str(), -1);
        PlayMenuSound(g_MenuSounds.type);
        return 1;
    }
    return 0;
}

void UIEdit::Draw() {
    if (!IsVisible()) return;
    UIImage::Draw();
    text->password = password;
    text->Draw();
}

// ---------------------------------------------------------------------------------------

std::u16string UIKeyName(int32_t binding, int32_t device) {
    // Widens the ASCII key name, at most 31 characters and the terminator, and copies the result
    // at once because GetKeyText returns the shared buffer.
    auto lookup = [](const char* key) {
        char16_t wide[32] = {};
        for (int i = 0; key[i] && i < 31; ++i) wide[i] = char16_t(key[i]);
        return std::u16string(GetKeyText(wide, nullptr));
    };
    char key[32];
    if (device == 1) {
        // Joystick bindings share one number range: 0 to 31 are buttons, 32 to 47 axis directions
        // in pairs and 48 to 51 the pad. Binding 0 gives JOY_BUTTON1.
        if (binding >= 0 && binding < 32) {
            std::snprintf(key, sizeof key, "JOY_BUTTON%d", binding + 1);
            return lookup(key);
        }
        if (binding >= 32 && binding < 48) {
            // Two bindings per axis, the even one P and the odd one M: 35 gives (35 - 32) / 2 + 1
            // = 2, so JOY_AXIS2_M.
            const int axis = (binding - 32) / 2 + 1;
            std::snprintf(key, sizeof key, "JOY_AXIS%d_%c", axis, binding % 2 == 0 ? 'P' : 'M');
            return lookup(key);
        }
        static const char* const kPad[] = {"JOY_PADD_UP", "JOY_PADD_DOWN", "JOY_PADD_LEFT",
                                           "JOY_PADD_RIGHT"};
        if (binding >= 48 && binding < 52) return lookup(kPad[binding - 48]);
        return u" ---";
    }
    // Indexed by scan code, so the position of each character matters: index 2 is '1' and index 16
    // is 'Q'. A zero marks a code without a printable character, left to kNamed. The leading zeros
    // are a literal of their own because "\0" followed directly by '1' would be read as one octal
    // escape.
    static const char kLiteral[] =
        "\0\0"
        "1234567890-=\0\0QWERTYUIOP[]\0\0ASDFGHJKL;'`\0\\ZXCVBNM,./";
    // Adds the leading blank that GetKeyText puts before the names from the file, so that both
    // kinds line up.
    if (binding >= 2 && binding <= 53 && kLiteral[binding] != 0)
        return std::u16string(u" ") + char16_t(kLiteral[binding]);
    struct Named {
        int code;
        const char* key;
    };
    static const Named kNamed[] = {
        {14, "KEY_BACKSPACE"}, {15, "KEY_TAB"},      {28, "KEY_ENTER"},    {29, "KEY_LCTRL"},
        {42, "KEY_LSHIFT"},    {54, "KEY_RSHIFT"},   {55, "KEY_NUMPAD*"},  {56, "KEY_LALT"},
        {57, "KEY_SPACE"},     {58, "KEY_CAPSLOCK"}, {71, "KEY_NUMPAD7"},  {72, "KEY_NUMPAD8"},
        {73, "KEY_NUMPAD9"},   {74, "KEY_NUMPAD-"},  {75, "KEY_NUMPAD4"},  {76, "KEY_NUMPAD5"},
        {77, "KEY_NUMPAD6"},   {78, "KEY_NUMPAD+"},  {79, "KEY_NUMPAD1"},  {80, "KEY_NUMPAD2"},
        {81, "KEY_NUMPAD3"},   {82, "KEY_NUMPAD0"},  {83, "KEY_NUMPAD."},  {156, "KEY_NUMPADENTER"},
        {157, "KEY_RCTRL"},    {179, "KEY_NUMPAD,"}, {181, "KEY_NUMPAD/"}, {184, "KEY_RALT"},
        {199, "KEY_HOME"},     {200, "KEY_UP"},      {201, "KEY_PAGEUP"},  {203, "KEY_LEFT"},
        {205, "KEY_RIGHT"},    {207, "KEY_END"},     {208, "KEY_DOWN"},    {209, "KEY_PAGEDOWN"},
        {210, "KEY_INSERT"},   {211, "KEY_DELETE"},
    };
    for (const Named& n : kNamed)
        if (n.code == binding) return lookup(n.key);
    return u" ---";
}

UIKey::UIKey(float rotation, float x, float y, float width, const char16_t* text, int32_t binding,
             int32_t device, uint8_t enabled, uint8_t visible)
    : UIControl(rotation, x, y, width, 40, enabled, visible, 1),
      label(Owned(this, new UIText(rotation, x, y, width / 2, 40, text, 0.6f,
                                   kUIFormatRight | kUIFormatVCenter, 1))),
      keyName(Owned(this, new UIText(rotation, x + width / 2, y, width / 2, 40, u" --- ", 0.6f,
                                     kUIFormatVCenter, 1))),
      binding(binding),
      device(device) {}

UIKey::~UIKey() {
    delete label;
    delete keyName;
}

// Returns the binding, changed or not. The first press captures the control; from the next frame
// on it waits for a key or joystick input and takes the first one found.
int UIKey::Update() {
    if (!BeginUpdate(this, {label, keyName})) return binding;
    keyName->SetText(UIKeyName(binding, device).c_str(), -1);
    if (hovered && !captured) {
        if (mousePressed || g_MenuInput == MenuInputAccept) {
            captured = 1;
            PlayMenuSound(g_MenuSounds.click2);
            // Leaves at once, so that the press that started the capture is not read as the new
            // binding.
            return binding;
        }
    } else if (captured && enabled && visible) {
        keyName->SetText(u" ??? ", -1);
        const int candidate = device == 0 ? InputGetKeyPressed() : InputGetJoyButtonPressed();
        // Tested before the candidate: the input that means Back cancels and keeps the old
        // binding, even if it is also reported as a key.
        if (g_MenuInput == MenuInputBack) {
            captured = 0;
            PlayMenuSound(g_MenuSounds.click2);
        } else if (candidate >= 0) {
            binding = candidate;
            captured = 0;
            PlayMenuSound(g_MenuSounds.click2);
        }
        // Puts the name back in the same frame, in place of the question marks set above.
        if (!captured) keyName->SetText(UIKeyName(binding, device).c_str(), -1);
    }
    return binding;
}

void UIKey::Draw() {
    if (!IsVisible()) return;
    Tick();
    label->Tick();
    keyName->Tick();
    label->Draw();
    keyName->Draw();
}

// ---------------------------------------------------------------------------------------

UIOption::UIOption(float rotation, float x, float y, uint8_t enabled, uint8_t visible)
    : UIControl(rotation, x, y, 250, 40, enabled, visible, 1),
      value(Owned(this, new UIText(rotation, x + 40, y, 170, 40, u"Złomowisko", 0.6f,
                                   kUIFormatCenter | kUIFormatVCenter, 1))),
      list(Owned(this, new UIText(rotation, x + 65, y, 150, 40, u"Test", 0.5f,
                                  kUIFormatRight | kUIFormatVCenter, 1))),
      background(nullptr) {
    UIImage::CreateSharedResources();
    const float look = float(NextLook(g_OptionLook));
    background = Owned(this, new UIImage(rotation, x, y, 250, 40, 100, look * 40 + 310, 250, 40,
                                         g_UIControlsTexture, enabled, visible, 1));
}

UIOption::~UIOption() {
    delete value;
    delete list;
    delete background;
}

// Returns the selected index. A click counts in the outer 30 units at either end, scaled by the
// zoom: drawn unzoomed at 100 with width 250, below 130 steps back and above 320 steps on, and the
// middle does nothing.
int UIOption::Update() {
    if (!BeginUpdate(this, {value, list, background})) return list->selected;
    if (hovered) {
        int delta = 0;
        if (mousePressed) {
            const float mx = float(g_MouseX), left = GetDrawX();
            if (mx < left + ScaleByZoom(30))
                delta = -1;
            else if (mx > left + GetZoomedWidth() - ScaleByZoom(30))
                delta = 1;
        }
        // Checked after the mouse, so a key wins over a click in the same frame.
        if (g_MenuInput == MenuInputLeft) delta = -1;
        if (g_MenuInput == MenuInputRight) delta = 1;
        if (delta != 0) {
            PlayMenuSound(g_MenuSounds.click2);
            list->SetIndex(list->selected + delta);
        }
    }
    return list->selected;
}

void UIOption::Draw() {
    if (!IsVisible()) return;
    Tick();
    background->Tick();
    value->Tick();
    list->Tick();
    background->Draw();
    // The list is never drawn itself: it holds the choices and the selection, and value shows the
    // chosen text.
    value->SetText(list->GetText(list->selected), -1);
    value->Draw();
}

// ---------------------------------------------------------------------------------------

UISlider::UISlider(float rotation, float x, float y, float minimum, float maximum, float initial,
                   int32_t step, uint8_t enabled, uint8_t visible)
    : UIImage(rotation, x, y, 300, 40, 550, 0, 300, 50, nullptr, enabled, visible, 1),
      min(int32_t(minimum)),
      max(int32_t(maximum)),
      value(int32_t(initial)),
      step(step),
      thumb(nullptr) {
    srcY = float(NextLook(g_SliderLook)) * 50;
    texture = g_UIControlsTexture;
    // Drawn from the same counter as the track, so the two get different looks.
    const float thumbLook = float(NextLook(g_SliderLook));
    thumb = Owned(this, new UIImage(rotation, 0, 0, 50, 40, 100, thumbLook * 50, 50, 50,
                                    g_UIControlsTexture, enabled, visible, 1));
}

UISlider::~UISlider() {
    delete thumb;
}

void UISlider::PlaceThumb() {
    const float range = float(max - min);
    // Turns the value into a position on the track, whose usable length is the width less 40. With
    // x = 200, width 300, range 0 to 100 and value 50 it gives 0.5 * 260 + 200 - 5 = 325, which
    // centres the 50 wide thumb at 350. An empty range would divide by zero, so it counts as 0.
    thumb->x = (range != 0 ? float(value) / range : 0) * (width - 40) + x - 5;
    thumb->y = y;
    thumb->Tick();
}

// Left and Right change the value by step while hovered; a mouse press starts a drag that goes on
// until the button is released, even when the pointer leaves the slider.
int UISlider::Update() {
    if (!BeginUpdate(this, {thumb})) return value;
    if (hovered) {
        if (g_MenuInput == MenuInputLeft) {
            value -= step;
            PlayMenuSound(g_MenuSounds.click2);
        } else if (g_MenuInput == MenuInputRight) {
            value += step;
            PlayMenuSound(g_MenuSounds.click2);
        }
        if (mousePressed) {
            captured = 1;
            PlayMenuSound(g_MenuSounds.click2);
        }
    }
    // Handled before the drag below, so the frame of the release no longer moves the value.
    if (mouseReleased && captured) {
        captured = 0;
        PlayMenuSound(g_MenuSounds.click2);
    }
    if (captured) {
        const float span = GetZoomedWidth() - ScaleByZoom(40);
        // The reverse of PlaceThumb, with 20 units off at each end: unzoomed at 200, the mouse at
        // 350 gives (350 - 200 - 20) / 260 * 100 = 50. The fraction is cut off.
        value = int32_t((float(g_MouseX) - GetDrawX() - ScaleByZoom(20)) / span * float(max - min));
    }
    // Catches both a step past the end and a pointer dragged beyond the track. std::clamp needs
    // min to be no greater than max.
    value = std::clamp(value, min, max);
    return value;
}

void UISlider::Draw() {
    if (!IsVisible()) return;
    // The thumb is placed here and not in Update, so its own hover test uses the position of the
    // last draw. It is drawn after the track to lie on top.
    PlaceThumb();
    UIImage::Draw();
    thumb->Draw();
}
