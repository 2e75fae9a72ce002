/*
 * Builds controls with new, registers them through AddControl and hands the pointer back, so a
 * screen can keep it and poll it each frame. The two specialised builders go through the general
 * ones and then set colours. The remaining helpers turn values into control state: locks, sheet
 * cells, wrapped selections, and profile numbers forced into range before they index anything.
 */
#include "menus/MenuParts.h"

#include "game/GameSettings.h"
#include "profile/Profile.h"
#include "ui/Text.h"
#include "ui/UIControls.h"
#include "ui/UIMenu.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

std::u16string MenuString(const char16_t* key, const char16_t* fallback) {
    return std::u16string(GetMenuText(key, fallback));
}

std::u16string DropLast(std::u16string text) {
    if (!text.empty()) text.pop_back();
    return text;
}

// Output past 127 characters is cut, as the buffer holds 128 with the terminator, so keep this to
// short keys and numbers.
std::u16string Format(const char* format, ...) {
    char buffer[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::u16string out;
    // The cast to unsigned char stops a byte above 127 from being sign-extended into a wrong
    // 16-bit unit.
    for (const char* c = buffer; *c; ++c) out += char16_t(static_cast<unsigned char>(*c));
    return out;
}

UIImage* AddImage(UIMenu& menu, float rotation, float x, float y, float w, float h, float srcX,
                  float srcY, float srcW, float srcH, UITexture* texture) {
    auto* image = new UIImage(rotation, x, y, w, h, srcX, srcY, srcW, srcH, texture, 1, 1, 0);
    menu.AddControl(image);
    return image;
}

UIText* AddText(UIMenu& menu, float rotation, float x, float y, float w, float h,
                const char16_t* text, float scale, uint32_t format) {
    auto* t = new UIText(rotation, x, y, w, h, text, scale, format, 0);
    menu.AddControl(t);
    return t;
}

UIButton* AddButton(UIMenu& menu, float rotation, float x, float y, float w, float h,
                    const char16_t* key, float srcX, float srcY, float srcW, float srcH,
                    UITexture* texture) {
    // A null key gives an empty label, for buttons that carry a picture alone.
    auto* b = new UIButton(rotation, x, y, w, h, key ? GetMenuText(key, nullptr) : u"", srcX, srcY,
                           srcW, srcH, texture, 1, 1);
    menu.AddControl(b);
    return b;
}

UIButton* AddWhiteButton(UIMenu& menu, float rotation, float x, float y, float w, float h,
                         const char16_t* key, float srcX, float srcY, float srcW, float srcH,
                         UITexture* texture) {
    UIButton* b = AddButton(menu, rotation, x, y, w, h, key, srcX, srcY, srcW, srcH, texture);
    b->SetTextColor(0xFFFFFFFFu);
    return b;
}

UIText* AddNumber(UIMenu& menu, float rotation, float x, float y, float w, float h) {
    UIText* t = AddText(menu, rotation, x, y, w, h, u"0");
    t->colour = 0xFFFFFFFFu;
    t->outline = 2;
    return t;
}

bool Pressed(UIButton* button) {
    return button->Update() == 2;
}

void Enable(UIImage* image, bool on) {
    image->enabled = on ? 1 : 0;
}
void Enable(UIText* text, bool on) {
    text->enabled = on ? 1 : 0;
}
void SetShown(UIImage* image, bool on) {
    image->visible = on ? 1 : 0;
}
void SetShown(UIText* text, bool on) {
    text->visible = on ? 1 : 0;
}

void DropFocus() {
    if (g_FocusedControl) g_FocusedControl->Unfocus();
}

int32_t ProfileCharacter(const ProfileRecord& p) {
    // Any number outside the table becomes fighter 0, so the result can be used as an index
    // directly.
    return p.character >= 0 && p.character < kCharacterCount ? p.character : 0;
}

int32_t ProfileProgress(const ProfileRecord& p) {
    return std::clamp(p.storyProgress, 0, kStoryFights);
}

void PickCell(UIImage* picture, int item, int columns, float cellW, float cellH, float originX,
              bool locked, float lockedDy) {
    // Cells run left to right, then down: item 5 in 3 columns is column 2, row 1. columns must not
    // be zero.
    picture->offsetX = originX + cellW * float(item % columns);
    picture->offsetY = cellH * float(item / columns) + (locked ? lockedDy : 0.0f);
}

void ShowChoice(ChoiceSide& side, bool locked, const std::u16string& name) {
    SetShown(side.lock, locked);
    side.picture->useEffect = locked ? 1 : 0;
    // back is optional; the lock, picture and name are used without a check, so a side must have
    // them.
    if (side.back) side.back->useEffect = locked ? 1 : 0;
    side.name->SetText(locked ? u"???" : name.c_str(), -1);
}

void StepChoice(ChoiceSide& side, int32_t& selection, int count) {
    // Brings an outside value into 0..count-1 first, negatives included: with 6 items, -1 becomes
    // 5. count must be above zero.
    selection = ((selection % count) + count) % count;
    if (Pressed(side.next)) selection = (selection + 1) % count;
    // Adding count before the step back keeps the remainder from going negative: 0 of 6 becomes 5.
    if (Pressed(side.previous)) selection = (selection + count - 1) % count;
}
