#pragma once
// The interactive controls: each answers the mouse and the frame's menu input code, plays the
// menu sounds and reports through the result of its Update.
#include "ui/UIControl.h"

class CSfx;

// Neighbouring controls of a screen take turns through three looks of the atlas.
extern int32_t g_CheckBoxLook, g_EditLook, g_OptionLook, g_SliderLook;

void PlayMenuSound(CSfx* sound);

// Update: 0 not hovered, 1 hovered, 2 activated this frame.
class UIButton : public UIImage {
public:
    UIButton(float rotation, float x, float y, float width, float height, const char16_t* text,
             float srcX, float srcY, float srcWidth, float srcHeight, UITexture* texture,
             uint8_t enabled, uint8_t visible);
    ~UIButton() override;
    int Update() override;
    void Draw() override;
    void SetTextColor(uint32_t colour);

    UIText* label;
};

// Update: the checked state.
class UICheckBox : public UIControl {
public:
    UICheckBox(float rotation, float x, float y, float width, float height, const char16_t* text,
               uint8_t checked, uint8_t enabled, uint8_t visible);
    ~UICheckBox() override;
    int Update() override;
    void Draw() override;

    uint8_t checked;
    UIText* label;
    UIImage* box;
};

// Update: 0 nothing, 1 the text changed, 2 editing ended by a click elsewhere, 5 ended with
// accept, 6 ended with back.
class UIEdit : public UIImage {
public:
    UIEdit(float rotation, float x, float y, const char16_t* text, uint8_t enabled,
           uint8_t visible);
    ~UIEdit() override;
    int Update() override;
    void Draw() override;
    const char16_t* GetText() const;
    // Cut to the field's length.
    void SetText(const char16_t* text);

    uint8_t password = 0;
    UIText* text;
    // The most UTF-16 units the field holds; typing stops there.
    size_t maxLength = 255;
};

// Update: the binding (-1 none).
class UIKey : public UIControl {
public:
    UIKey(float rotation, float x, float y, float width, const char16_t* label, int32_t binding,
          int32_t device, uint8_t enabled, uint8_t visible);
    ~UIKey() override;
    int Update() override;
    void Draw() override;

    UIText* label;
    UIText* keyName;
    int32_t binding;
    int32_t device;  // 0 keyboard, 1 joystick
};

// The name a binding shows, behind one blank: a key by its scan code, or a joystick's virtual
// button; " ---" for anything else.
std::u16string UIKeyName(int32_t binding, int32_t device);

// Update: the selected index of the list.
class UIOption : public UIControl {
public:
    UIOption(float rotation, float x, float y, uint8_t enabled, uint8_t visible);
    ~UIOption() override;
    int Update() override;
    void Draw() override;
    void AddItem(const char16_t* text, int position) { list->AddItem(text, position); }
    void ClearItems() { list->ClearItems(); }

    UIText* value;
    UIText* list;
    UIImage* background;
};

// Update: the value.
class UISlider : public UIImage {
public:
    UISlider(float rotation, float x, float y, float min, float max, float value, int32_t step,
             uint8_t enabled, uint8_t visible);
    ~UISlider() override;
    int Update() override;
    void Draw() override;
    void PlaceThumb();

    int32_t min, max, value;
    int32_t step;
    UIImage* thumb;
};
